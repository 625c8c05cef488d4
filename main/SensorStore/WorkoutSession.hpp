#pragma once
// The workout session: a run, a ride or a mock swim, free or following a plan. Its start, the 0.5 s tick with
// the engine test and one recorded sample a second, its journal on disk, its stop into the pending push, and
// the trainer's return or loss in the middle of it. Times are the Clock's monotonic seconds. Main thread only.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SensorStore/PlanFollower.hpp"
#include "SensorStore/PostedTasks.hpp"
#include "SensorStore/WorkoutServices.hpp"
#include "Support/Clock.hpp"
#include "recording/workout_mode.hpp"

class LiveSnapshot;
class PendingPush;
class Settings;
class Telemetry;
class TrainerControl;
namespace equipment {
class EquipmentLog;
}
namespace landscape {
class LandscapeTravel;
}
namespace links {
class LinkSupervisor;
}

class WorkoutSession final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        LiveSnapshot& snapshot;
        Telemetry& telemetry;
        TrainerControl& trainer;
        std::shared_ptr<equipment::EquipmentLog> equipment;
        std::shared_ptr<links::LinkSupervisor> links;
    };
    // `giveUpOnExpiredLinks` runs on every tick, before the tick's travel and plan.
    WorkoutSession(Parts parts, Settings& settings, const Clock& clock, Scheduler& scheduler, WorkoutServices services,
                   std::function<void()> giveUpOnExpiredLinks, QObject* parent = nullptr);
    ~WorkoutSession() override;

    PlanFollower& plans() { return plans_; }
    const PlanFollower& plans() const { return plans_; }
    PendingPush& pending() { return *pending_; }
    const PendingPush& pending() const { return *pending_; }

    void start(recording::WorkoutMode mode);
    // Starts a ride for a bike plan and a run for a run plan, or follows the plan in the running workout.
    void start(const std::shared_ptr<plan::WorkoutPlan>& plan);
    void stop();
    // The running workout and the pending push are let go, their journals with them.
    void discard();
    // The tick ends without anything else (the links are going).
    void stopTicking();
    // The pending push with this workout id was handed to the account server: its journal goes, the workout
    // stays pending.
    void pendingHandedOver(const std::string& workoutId);
    // The note typed for the pending push; its journal takes it a moment after the typing stops.
    void setPendingNote(const std::string& note);

    // The line the canvas shows about keeping workouts on disk, and that the pending push is not being saved
    // and why (both empty when there is nothing to say).
    QString journalNotice() const;
    QString pendingTrouble() const;

    // A trainer's control point was adopted: back mid-ride, control first; the target follows in the queue.
    void trainerAdopted();
    // The adopted trainer's link ended.
    void trainerLost(bool dropped);

signals:
    void journalChanged();

private:
    void tick();
    void writeJournal();
    void restoreFromJournal();
    bool engineIsRunning(double at) const;
    void updateLandscapeTravel(double at);

    LiveSnapshot& snapshot_;
    Telemetry& telemetry_;
    TrainerControl& trainer_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    std::shared_ptr<links::LinkSupervisor> links_;
    const Clock& clock_;
    WorkoutServices services_;
    std::function<void()> giveUpOnExpiredLinks_;
    std::shared_ptr<landscape::LandscapeTravel> landscape_;
    PlanFollower plans_;
    std::unique_ptr<PendingPush> pending_;

    std::optional<double> startedAt_;
    std::optional<double> lastTick_;
    // The second (t) of the last recorded sample.
    std::optional<std::int64_t> lastSampleSecond_;
    std::shared_ptr<recording::WorkoutRecording> recording_;
    PostedTasks tasks_;
    ScheduledTask timer_;         // the 0.5 s tick
    ScheduledTask journalTimer_;  // the recording's journal written every 5 s
    ScheduledTask noteWrite_;     // the pending push's journal written after its note changed
};
