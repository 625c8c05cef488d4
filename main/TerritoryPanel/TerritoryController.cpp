/*
 * Runs the game between the panel, the keys and the account. start installs the key filter and
 * asks for the board; until the answer sets ready_, ticks only follow the Ride's button. After
 * that each tick builds the input, steps the game, publishes the new frame and offers it for
 * saving. One save is in flight at a time, tracked by the frame's revision, and close waits for it
 * before the object deletes itself.
 */
#include "TerritoryPanel/TerritoryController.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <span>

#include "Support/TypingFocus.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Support/Clock.hpp"
#include "Support/Settings.hpp"
#include "TerritoryPanel/TerritoryAccount.hpp"
#include "TerritoryPanel/TerritoryPalette.hpp"
#include "TerritoryPanel/TerritoryTexts.hpp"
#include "territory/territory_game.hpp"

const QString TerritoryController::autopilotKey = QStringLiteral("territory.autopilot");

namespace {

bool anyHeld(const std::set<GameKey>& held, GameKey a, GameKey b) { return held.contains(a) || held.contains(b); }

}  // namespace

TerritoryController::TerritoryController(Settings& settings, const Clock& clock, QObject* parent)
    : QObject(parent),
      settings_(settings),
      clock_(clock),
      game_(territory::TerritoryGame::create(boardCells, boardCells)),
      autopilot_(settings.value(SettingKey<bool>{autopilotKey, false})) {}

TerritoryController::~TerritoryController() {
    // The filter has no parent and its callback uses this object, so it must go here.
    delete keys_;
    QObject::disconnect(resign_);
}

void TerritoryController::setAutopilot(bool on) {
    autopilot_ = on;
    settings_.set(autopilotKey, on);
    emit autopilotChanged();
}

QString TerritoryController::syncLine() const {
    switch (sync_) {
    case Sync::signedOut: return territorytext::signedOut();
    case Sync::loading: return territorytext::loading();
    case Sync::saving: return territorytext::saving();
    case Sync::saved: return territorytext::saved();
    case Sync::offline: return territorytext::offline();
    }
    return {};
}

QString TerritoryController::helpLine() const {
    return autopilot_ ? territorytext::helpAutopilot() : territorytext::helpManual();
}

QVariantList TerritoryController::standingsValue() const {
    QVariantList rows;
    int rank = 0;
    for (const TerritoryStanding& standing : standings_) {
        // Ranks are 1, 2, 3 in the order of standings_; equal cell counts still get different
        // ranks.
        rows.append(QVariantMap{{QStringLiteral("rank"), ++rank},
                                {QStringLiteral("name"), standing.name.toUpper()},
                                {QStringLiteral("cells"), territorypalette::count(standing.cells)},
                                {QStringLiteral("color"), standing.color},
                                {QStringLiteral("isPlayer"), standing.isPlayer}});
    }
    return rows;
}

void TerritoryController::start(TerritoryAccount* account) {
    // A filter in place marks a started controller; stop clears it, so start can act again.
    if (keys_ != nullptr) return;
    stopped_ = false;
    account_ = account;
    keys_ = new TerritoryKeys([this](GameKey key, bool down) { keyChanged(key, down); },
                              [](QObject* receiver) { return typingHasFocus(keyWindow(receiver)); });
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(keys_);
        if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
            resign_ = connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                // A key let go while another application is active sends no release here, and
                // would otherwise stay held.
                if (state != Qt::ApplicationActive) held_.clear();
            });
        }
    }
    load();
}

void TerritoryController::stop() {
    delete keys_;  // an event filter removes itself when it goes
    keys_ = nullptr;
    QObject::disconnect(resign_);
    held_.clear();
    stopped_ = true;
    // The save comes after stopped_ is set: if one is already in flight this call does nothing,
    // and saveEnded sees the flag and sends the rest.
    save(true);
}

void TerritoryController::close() {
    ticks_.cancel();
    if (!stopped_) stop();
    closing_ = true;
    // With no save in flight this finishes at once; otherwise saveEnded calls it again.
    finishIfIdle();
}

void TerritoryController::finishIfIdle() {
    if (!closing_ || saving_) return;
    emit finished();
    deleteLater();
}

void TerritoryController::startTicking(Scheduler& scheduler, const SensorStore* sensors) {
    // The store is watched through a QPointer: if it is destroyed, the game goes on with empty
    // readings.
    ticks_ = scheduler.every(tickSeconds, [this, sensors = QPointer<const SensorStore>(sensors)] {
        if (sensors) tick(sensors->snapshot(), sensors->rideSteer(), sensors->rideAutopilotPresses());
        else tick(SensorSnapshot{}, 0, 0);
    });
}

void TerritoryController::keyChanged(GameKey key, bool down) {
    if (down) held_.insert(key);
    else held_.erase(key);
}

void TerritoryController::load() {
    if (ready_) return;
    // Without a signed-in account the game is playable at once, but canSave_ stays false, so this
    // controller does not save even after a later sign-in.
    if (account_ == nullptr || !account_->signedIn()) {
        setSync(Sync::signedOut);
        ready_ = true;
        return;
    }
    setSync(Sync::loading);
    account_->loadTerritory([self = QPointer<TerritoryController>(this)](AccountResult<std::optional<QByteArray>> outcome) {
        // The answer may come after the controller is gone.
        if (!self) return;
        // A failed load starts play on the fresh board yet leaves canSave_ false, so that board
        // cannot overwrite the stored one.
        auto fail = [&](const QString& description) {
            appError("territory", territorytext::loadFailed() + description);
            self->setSync(Sync::offline);
            self->ready_ = true;
        };
        if (!outcome) return fail(outcome.error().description());
        if (const std::optional<QByteArray>& board = outcome.value()) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(board->constData());
            const auto restored = self->game_->load(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(board->size())));
            if (!restored) return fail(QString::fromStdString(restored.error().text()));
        }
        // Also reached when the account holds no board yet, so a first board can be saved.
        self->canSave_ = true;
        self->setSync(Sync::saved);
        self->ready_ = true;
    });
}

void TerritoryController::save(bool force) {
    if (!canSave_ || saving_ || account_ == nullptr || !frame_) return;
    const double now = clock_.monotonicSeconds();
    // A regular save needs both a changed revision and 20 s since the last attempt: after one at
    // 100 s, a change at 110 s waits until 120 s. Force skips both tests, but not the ones above.
    if (!force && (frame_->revision == savedRevision_ || now - savedAt_ < saveIntervalSeconds)) return;
    const std::vector<std::uint8_t> board = game_->snapshot();
    savingRevision_ = frame_->revision;
    saving_ = true;
    setSync(Sync::saving);
    // Set when the save begins, whatever its outcome, so a failed save is tried again after the
    // interval and not on the next tick.
    savedAt_ = now;
    account_->saveTerritory(QByteArray(reinterpret_cast<const char*>(board.data()), static_cast<qsizetype>(board.size())),
                            [self = QPointer<TerritoryController>(this), revision = savingRevision_](AccountResult<Unit> outcome) {
                                if (self) self->saveEnded(revision, outcome);
                            });
}

void TerritoryController::saveEnded(std::uint64_t revision, const AccountResult<Unit>& outcome) {
    if (outcome) {
        // The revision is the one sent, not the current one, so moves made meanwhile still count
        // as unsaved.
        savedRevision_ = revision;
        setSync(Sync::saved);
    } else {
        appError("territory", territorytext::saveFailed() + outcome.error().description());
        setSync(Sync::offline);
    }
    // Must be cleared before the follow-up save, which would otherwise return at once. If that
    // save begins, it sets the flag again and finishIfIdle keeps waiting.
    saving_ = false;
    // Stopped while this save was in flight: the moves made after its snapshot go up too.
    if (stopped_ && frame_ && frame_->revision != revision) save(true);
    finishIfIdle();
}

void TerritoryController::tick(const SensorSnapshot& snapshot, int rideSteer, int ridePresses) {
    // The first tick only records the count. Later a change from 4 to 5 toggles the autopilot
    // once, and so would a jump from 4 to 6.
    if (ridePresses_ && *ridePresses_ != ridePresses) setAutopilot(!autopilot_);
    ridePresses_ = ridePresses;
    if (!ready_) return;

    const double now = clock_.monotonicSeconds();
    double power = snapshot.hasPower ? snapshot.powerWatts : 0.0;
    // The pedal key raises the power to at least 200 W: 150 becomes 200, 250 stays. The coast key
    // is applied last and wins over both pedal key and trainer.
    if (anyHeld(held_, GameKey::w, GameKey::up)) power = std::max(power, pedalWatts);
    if (anyHeld(held_, GameKey::s, GameKey::down)) power = 0.0;
    const int right = anyHeld(held_, GameKey::d, GameKey::right) ? 1 : 0;
    const int left = anyHeld(held_, GameKey::a, GameKey::left) ? 1 : 0;
    // Keys and Ride add up before the clamp: right key and Ride right give 2, cut to 1; right and
    // left keys cancel out.
    const int steer = std::clamp(right + rideSteer - left, -1, 1);

    territory::TerritoryInput input;
    input.now = now;
    input.power_watts = power;
    input.steer = static_cast<std::int8_t>(steer);
    input.autopilot = autopilot_;
    input.view_width = viewWidth;
    input.view_height = viewHeight;
    territory::TerritoryFrame next = game_->step(input);

    // The first frame has no predecessor to compare with, so counts already in a loaded board do
    // not flash. A capture count that falls back to 0 does not flash either.
    if (frame_) {
        if (next.captures != frame_->captures && next.captures != 0) captureAt_ = now;
        if (next.trail_cuts != frame_->trail_cuts) cutAt_ = now;
    }
    frame_ = std::move(next);
    emit frameChanged();

    std::vector<TerritoryStanding> standings = territoryStandings(*frame_);
    if (standings != standings_) {
        standings_ = std::move(standings);
        emit standingsChanged();
    }
    // Fades linearly from 1 to 0: 0.5 s after the event the level is 1 - 0.5 / 1.5, about 0.67,
    // and from 1.5 s on it is 0.
    auto level = [now](const std::optional<double>& at) {
        return at ? std::max(0.0, 1.0 - (now - *at) / flashSeconds) : 0.0;
    };
    setLevel(highlight_, level(captureAt_), &TerritoryController::highlightChanged);
    setLevel(cutFlash_, level(cutAt_), &TerritoryController::cutFlashChanged);
    save(false);
}

void TerritoryController::setLevel(double& field, double value, void (TerritoryController::*changed)()) {
    // Once a flash has faded its level stays exactly 0, so ticks without a flash send no signal.
    if (field == value) return;
    field = value;
    emit(this->*changed)();
}

void TerritoryController::setSync(Sync sync) {
    sync_ = sync;
    emit syncChanged();
}
