/*
 * Joins the parts of the live application and carries data between them. They meet through shared
 * state (the snapshot, the equipment log, the link supervisor), through hooks that call back by
 * way of the store, and through signals passed on under the store's names. A radio value enters at
 * routeValue, is queued, and goes by its characteristic to one part. Quitting sends a final Stop
 * to the trainer where one is owed, waits, and then runs shutdown before the caller is told.
 */
#include "SensorStore/SensorStore.hpp"

#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ControlPointQueue.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/PendingPush.hpp"
#include "equipment/equipment_log.hpp"
#include "links/link_supervisor.hpp"
#include "recording/workout_recording.hpp"

namespace {
// Time for the Stop to reach the trainer before its link goes.
constexpr double kQuitGraceSeconds = 0.4;
}  // namespace

// Members are initialised in the order the header declares them, so a part's constructor may use
// only those before it: session_ comes after telemetry_ and trainer_, and connections_ after
// directory_. Where a part needs a later one, it gets a hook that finds the member through this
// when called. Telemetry's hook reaches trainer_, trainer_'s reach session_ and session_'s reaches
// connections_, so none of these may be called while the store is still being built.
SensorStore::SensorStore(BleCentral& central, Settings& settings, const Clock& clock, Scheduler& scheduler,
                         WorkoutServices services, QObject* parent)
    : QObject(parent),
      central_(central),
      clock_(clock),
      scheduler_(scheduler),
      equipment_(equipment::EquipmentLog::create()),
      links_(links::LinkSupervisor::create()),
      directory_(central, settings, equipment_),
      telemetry_(snapshot_, clock, scheduler, equipment_,
                 Telemetry::Hooks{[this](const DeviceId& id) { return directory_.connected().contains(id); },
                                  [this] { trainer_.gearing().update(false); }}),
      trainer_(central, scheduler, clock, snapshot_, equipment_,
               TrainerControl::Hooks{services.ergWritten, services.gearingWritten,
                                     [this](const DeviceId& id) { return directory_.rawName(id); },
                                     [this] { return telemetry_.trainerSpeedMps(); },
                                     [this] { session_.trainerAdopted(); },
                                     [this](bool dropped) { session_.trainerLost(dropped); }}),
      ride_(clock, equipment_, [this](int delta) { shiftGear(delta); }),
      session_(WorkoutSession::Parts{snapshot_, telemetry_, trainer_, equipment_, links_}, settings, clock, scheduler,
               services, [this] { connections_.giveUpOnExpiredLinks(); }),
      connections_(central, directory_, settings, clock, scheduler, equipment_, links_,
                   DeviceConnections::Hooks{[this] { return snapshot_.workoutActive(); },
                                      [this](const DeviceId& id) {
                                          telemetry_.linkOpened(id);
                                          trainer_.linkOpened(id);
                                      },
                                      [this](const DeviceId& id) { trainer_.linkClosed(id); },
                                      [this](const DeviceId& id) { return trainer_.takeBackParting(id); },
                                      [this](const DeviceId& id) { trainer_.releaseLink(id); },
                                      [this](const DeviceId& id, bool dropped) {
                                          ride_.forget(id);
                                          trainer_.linkEnded(id, dropped);
                                          telemetry_.reset();
                                      },
                                      [this] { stopWorkout(); }}),
      deviceServices_(central, directory_, scheduler, equipment_,
                      DeviceServices::Hooks{[this](const GattRef& ref, std::uint8_t properties,
                                                   const QSet<BleUuid>& machineData) {
                                                trainer_.adoptControlPoint(ref, properties, machineData);
                                            },
                                            [this](const DeviceId& id) { ride_.addController(id); }}),
      tasks_(scheduler) {
    connect(&central_, &BleCentral::valueUpdated, this, &SensorStore::routeValue);
    publishChanges();
}

// Members go in reverse order of declaration. tasks_ therefore goes before the parts, and its
// destructor turns radio values still queued into no-ops, so none is routed to a part that no
// longer exists.
SensorStore::~SensorStore() = default;

// Connects signal to signal, so a part's change is announced by the store without a slot between.
// Both connections_ and the pending push have a statusChanged; they become statusChanged and
// pushStatusChanged. A new property needs its connection here, or bindings to it are not told of
// changes.
void SensorStore::publishChanges() {
    connect(&snapshot_, &LiveSnapshot::changed, this, &SensorStore::snapshotChanged);
    connect(&snapshot_, &LiveSnapshot::workoutActiveChanged, this, &SensorStore::workoutRunningChanged);
    connect(&connections_, &DeviceConnections::statusChanged, this, &SensorStore::statusChanged);
    connect(&connections_, &DeviceConnections::radioChanged, this, &SensorStore::radioChanged);
    connect(&directory_, &DeviceDirectory::peripheralsChanged, this, &SensorStore::peripheralsChanged);
    connect(&directory_, &DeviceDirectory::connectedChanged, this, &SensorStore::connectedIDsChanged);
    connect(&directory_, &DeviceDirectory::linkedChanged, this, &SensorStore::linkedIDsChanged);
    connect(&directory_, &DeviceDirectory::systemConnectedChanged, this, &SensorStore::systemConnectedIDsChanged);
    connect(&directory_, &DeviceDirectory::devicesChanged, this, &SensorStore::devicesChanged);
    connect(&directory_, &DeviceDirectory::shareEquipmentReportsChanged, this, &SensorStore::shareEquipmentReportsChanged);
    connect(&trainer_, &TrainerControl::ergAvailableChanged, this, &SensorStore::ergAvailableChanged);
    connect(&trainer_, &TrainerControl::ergEngagedChanged, this, &SensorStore::ergEngagedChanged);
    connect(&trainer_, &TrainerControl::ergStatusChanged, this, &SensorStore::ergStatusChanged);
    connect(&trainer_, &TrainerControl::ergTargetWattsChanged, this, &SensorStore::ergTargetWattsChanged);
    connect(&trainer_, &TrainerControl::ergNotAppliedChanged, this, &SensorStore::ergNotAppliedChanged);
    // Connected once for the life of the store, so gearing() has to keep returning the same
    // object, as do plans() and pending() below.
    connect(&trainer_.gearing(), &VirtualGearing::gearChanged, this, &SensorStore::gearChanged);
    connect(&trainer_.gearing(), &VirtualGearing::activeChanged, this, &SensorStore::gearingActiveChanged);
    connect(&ride_, &RideControls::steerChanged, this, &SensorStore::rideSteerChanged);
    connect(&ride_, &RideControls::autopilotPressesChanged, this, &SensorStore::rideAutopilotPressesChanged);
    PlanFollower& plans = session_.plans();
    connect(&plans, &PlanFollower::planChanged, this, &SensorStore::planChanged);
    connect(&plans, &PlanFollower::ergOffsetWattsChanged, this, &SensorStore::ergOffsetWattsChanged);
    connect(&plans, &PlanFollower::ftpPromptChanged, this, &SensorStore::ftpPromptChanged);
    connect(&plans, &PlanFollower::stepSoundChanged, this, &SensorStore::stepSoundChanged);
    connect(&session_.pending(), &PendingPush::pendingChanged, this, &SensorStore::pendingPushChanged);
    connect(&session_.pending(), &PendingPush::statusChanged, this, &SensorStore::pushStatusChanged);
    connect(&session_, &WorkoutSession::journalChanged, this, &SensorStore::journalNoticeChanged);
}

void SensorStore::routeValue(const GattRef& ref, const std::optional<QByteArray>& value,
                             const std::optional<BleError>& error) {
    // An error is only logged and does not end the call: a value delivered along with it is still
    // routed.
    if (error) {
        appWarn("ble", QStringLiteral("%1 update failed: %2").arg(ref.characteristic.text(), radioText(error->description)));
    }
    // Only an absent value stops here; an empty one is passed on to its part.
    if (!value) return;
    // The reference and the bytes are captured by value, because the task may run after the
    // arguments of this call are gone.
    tasks_.post([this, ref, bytes = *value] {
        // The first match wins, and what matches none of these characteristics goes to telemetry_,
        // so a new characteristic with its own handler needs a branch before the last.
        if (BLEUUID::deviceInfoField(ref.characteristic)) deviceServices_.deviceInfoRead(ref.device, ref.characteristic, bytes);
        else if (ref.characteristic == BLEUUID::fitnessMachineControlPoint) trainer_.answered(bytes, ref.device);
        else if (ref.characteristic == BLEUUID::fitnessMachineStatus) trainer_.machineStatus(bytes, ref.device);
        else if (ref.characteristic == BLEUUID::zwiftAsync) ride_.consume(bytes, ref.device);
        else telemetry_.consume(bytes, ref.characteristic, ref.device);
    });
}

bool SensorStore::ergAvailable() const { return trainer_.erg().available(); }
const QString& SensorStore::ergStatus() const { return trainer_.erg().status(); }
bool SensorStore::ergEngaged() const { return trainer_.erg().engaged(); }
bool SensorStore::ergNotApplied() const { return trainer_.erg().notApplied(); }
int SensorStore::ergTargetWatts() const { return trainer_.erg().targetWatts(); }
void SensorStore::requestErgControl() { trainer_.erg().requestControl(); }
const QString& SensorStore::pushStatus() const { return session_.pending().status(); }

// Takes the same words that the snapshot's workoutMode gives out. The match is exact, case
// included, and any other text starts nothing.
void SensorStore::startWorkoutNamed(const QString& mode) {
    if (mode == QLatin1String("Running")) startWorkout(recording::WorkoutMode::Running);
    else if (mode == QLatin1String("Biking")) startWorkout(recording::WorkoutMode::Biking);
    else if (mode == QLatin1String("MockSwim")) startWorkout(recording::WorkoutMode::MockSwim);
}

// Null when no workout waits; hasPendingPush and pendingWorkoutId both rest on that.
std::shared_ptr<recording::WorkoutRecording> SensorStore::pendingPush() const { return session_.pending().pending(); }

std::optional<QString> SensorStore::pendingWorkoutId() const {
    if (!pendingPush()) return std::nullopt;
    return QString::fromStdString(pendingPush()->workout_id());
}

std::int64_t SensorStore::pendingLostSeconds() const { return session_.pending().lostSeconds(); }

void SensorStore::pushPendingWorkout() { session_.pending().push(); }

void SensorStore::discardPendingPush() { session_.pending().discard(); }

// Quit teardown: the trainer is told to leave ERG, and 0.4 s later every link is released. The remembered
// devices stay remembered, so they are reconnected at the next launch.
void SensorStore::beginQuitTeardown(std::function<void()> completion) {
    // Shared, so that the timer after the Stop and the fallback timer run the same closure. The
    // links are released before completion is called, and completion may be empty.
    auto release = std::make_shared<std::function<void()>>([this, completion = std::move(completion)] {
        shutdown();
        if (completion) completion();
    });
    // Read once, before the Stop is queued, so that the branches below agree whatever
    // writeFinalStop does to that state.
    const bool stopOwed = trainer_.stopOwed();
    if (stopOwed) {
        // The Stop goes next (after the answer to a request in flight, or its time-out) and is the last word to
        // the trainer: the workout still ticks until the links go, and nothing queued after it is written. The
        // links go 0.4 s after it went out.
        trainer_.writeFinalStop([this, release] { quitTeardown_ = scheduler_.after(kQuitGraceSeconds, [release] { (*release)(); }); });
    }
    appInfo("app", QStringLiteral("Quitting — releasing %1 link(s)").arg(directory_.connected().size()));
    // An active timer here means the Stop went out within the call above, and its 0.4 s wait must
    // not be replaced by the longer fallback. Otherwise the fallback is set first; if the Stop
    // then goes out after 1 s, its callback puts a new timer in quitTeardown_ and the links go at
    // about 1.4 s.
    if (stopOwed && !quitTeardown_.active()) {
        // Should the Stop never go out (the trainer's link ends first), the links go all the same.
        quitTeardown_ = scheduler_.after(ControlPointQueue::kLongestWaitSeconds + kQuitGraceSeconds, [release] { (*release)(); });
    } else if (!stopOwed) {
        // With no Stop owed the same 0.4 s passes, so completion comes from a timer on this path
        // too.
        quitTeardown_ = scheduler_.after(kQuitGraceSeconds, [release] { (*release)(); });
    }
}

// Releases every link at once, without status texts, equipment log entries or reconnection decisions.
void SensorStore::shutdown() {
    connections_.cancelAll();
    // Trainers disconnected just before still owe their cancel.
    trainer_.finishPendingCancels();
    connections_.forgetAll();
    trainer_.forgetQuietly();
    // Only the ticking ends: neither stop() nor discard() is called on the session here, so
    // shutdown does not itself finish or drop a running workout.
    session_.stopTicking();
}

QVariant SensorStore::ftpPromptValue() const { return ftpEstimateValue(ftpPrompt()); }

// A device without a name keeps its "name" key with an invalid value, so a view can tell it from
// an empty name.
QVariantList SensorStore::peripheralsValue() const {
    QVariantList out;
    for (const BlePeripheral& p : peripherals()) {
        out.append(QVariantMap{{QStringLiteral("id"), p.id},
                               {QStringLiteral("name"), p.name ? QVariant(*p.name) : QVariant()}});
    }
    return out;
}

// A QSet has no dependable order, so the ids are sorted to give views the same list for the same
// set.
QStringList SensorStore::systemConnectedIDsValue() const { return sortedByBytes(systemConnectedIDs()); }

QStringList SensorStore::connectedIDsValue() const { return sortedByBytes(connectedIDs()); }

QStringList SensorStore::linkedIDsValue() const { return sortedByBytes(linkedIDs()); }
