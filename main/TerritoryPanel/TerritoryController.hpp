#pragma once
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <set>

#include "Account/AccountError.hpp"
#include "Support/Scheduler.hpp"
#include "TerritoryPanel/TerritoryKeys.hpp"
#include "TerritoryPanel/TerritoryStandings.hpp"
#include "territory/territory_types.hpp"

class Clock;
class SensorStore;
class Settings;
class TerritoryAccount;
struct SensorSnapshot;
namespace territory {
class TerritoryGame;
}

// The territory game behind the territory panel: 30 times a second it steps the core's game with the trainer's
// power, the keys held and the Zwift Ride's steering and autopilot button, and publishes the frame, the flash
// levels of a capture and of a cut trail, and how the board's saving stands. It loads the board from the
// account when it starts and saves it back at most every 20 s while it changes, and once more when it stops.
// Main thread only.
class TerritoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made for the territory panel by the main window")
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(double highlight READ highlight NOTIFY highlightChanged)
    Q_PROPERTY(double cutFlash READ cutFlash NOTIFY cutFlashChanged)
    Q_PROPERTY(Sync sync READ sync NOTIFY syncChanged)
    Q_PROPERTY(bool autopilot READ autopilot WRITE setAutopilot NOTIFY autopilotChanged)
    // The panel's lines: the save state and the help.
    Q_PROPERTY(QString syncLine READ syncLine NOTIFY syncChanged)
    Q_PROPERTY(QString helpLine READ helpLine NOTIFY autopilotChanged)
    // Rows {rank, name, cells, color, isPlayer}, most ground first; empty until the first frame.
    Q_PROPERTY(QVariantList standings READ standingsValue NOTIFY standingsChanged)
public:
    enum class Sync { signedOut, loading, saving, saved, offline };
    Q_ENUM(Sync)

    static constexpr std::uint32_t boardCells = 2000;
    static constexpr double pedalWatts = 200.0;
    static constexpr double saveIntervalSeconds = 20.0;
    static constexpr double flashSeconds = 1.5;
    static constexpr double tickSeconds = 1.0 / 30.0;
    // The cell window asked of the game around the player: 48 across the 360-point board plus 2, and
    // ⌈300 × 48 / 360⌉ + 2 down.
    static constexpr std::uint32_t viewWidth = 50;
    static constexpr std::uint32_t viewHeight = 42;
    static const QString autopilotKey;  // "territory.autopilot"

    TerritoryController(Settings& settings, const Clock& clock, QObject* parent = nullptr);
    ~TerritoryController() override;

    const std::optional<territory::TerritoryFrame>& frame() const { return frame_; }
    bool hasFrame() const { return frame_.has_value(); }
    double highlight() const { return highlight_; }
    double cutFlash() const { return cutFlash_; }
    Sync sync() const { return sync_; }
    bool autopilot() const { return autopilot_; }
    void setAutopilot(bool on);
    QString syncLine() const;
    QString helpLine() const;
    const std::vector<TerritoryStanding>& standings() const { return standings_; }
    QVariantList standingsValue() const;
    // Whether a board save is in flight.
    bool saving() const { return saving_; }

    // The panel appeared: watch the keys and the application leaving the foreground, and load the board (once
    // per controller). Acts once until `stop`. `account` may be none (no account at all).
    void start(TerritoryAccount* account);
    // The panel went away: forget the keys and save the board once more. A save still in flight is followed by
    // one more when the board changed since it began, so no move made before the panel closed is lost.
    void stop();
    // Steps the game once, as the panel's timer does.
    void tick(const SensorSnapshot& snapshot, int rideSteer, int ridePresses);
    // A game key went down or up (what the installed key watcher reports).
    void keyChanged(GameKey key, bool down);
    bool held(GameKey key) const { return held_.contains(key); }

    // The panel's own timer: 30 ticks a second from the sensor store (none: no readings, no Ride controls).
    void startTicking(Scheduler& scheduler, const SensorStore* sensors);
    // Stops (as `stop`) and goes away once no save is in flight any more.
    void close();

signals:
    void frameChanged();
    void highlightChanged();
    void cutFlashChanged();
    void syncChanged();
    void autopilotChanged();
    void standingsChanged();
    // The last save of a closed controller ended; it deletes itself next.
    void finished();

private:
    void load();
    void save(bool force);
    void saveEnded(std::uint64_t revision, const AccountResult<Unit>& outcome);
    void setSync(Sync sync);
    void setLevel(double& field, double value, void (TerritoryController::*changed)());
    void finishIfIdle();

    Settings& settings_;
    const Clock& clock_;
    std::shared_ptr<territory::TerritoryGame> game_;
    std::optional<territory::TerritoryFrame> frame_;
    std::vector<TerritoryStanding> standings_;
    double highlight_ = 0.0;
    double cutFlash_ = 0.0;
    Sync sync_ = Sync::signedOut;
    bool autopilot_ = false;

    std::set<GameKey> held_;
    TerritoryKeys* keys_ = nullptr;
    QMetaObject::Connection resign_;
    std::optional<double> captureAt_;
    std::optional<double> cutAt_;
    TerritoryAccount* account_ = nullptr;
    bool ready_ = false;
    bool canSave_ = false;
    std::uint64_t savedRevision_ = 0;
    double savedAt_ = 0.0;
    bool saving_ = false;
    std::uint64_t savingRevision_ = 0;
    std::optional<int> ridePresses_;
    bool stopped_ = false;
    bool closing_ = false;
    ScheduledTask ticks_;
};
