#pragma once
// The treadmill's distance readout: the machine's own total when it sends one, speed integrated over time
// otherwise. A workout's distance carries across counter restarts and link losses.
#include <memory>
#include <mutex>
#include <optional>

namespace distance {

struct State {
    std::optional<double> last_packet_at;       // time of the previous track call
    std::optional<double> machine_base;         // machine total at which the current counting stretch began
    std::optional<double> last_machine_meters;  // machine total of the previous track call that carried one
    double integrated_meters = 0.0;             // integrated from speed
    double banked_meters = 0.0;                 // carried over from earlier stretches
    double shown_meters = 0.0;                  // the readout last returned
};

struct DistanceReading {
    double meters = 0.0;
    bool from_machine = false;  // the machine's total-distance field, not integrated speed

    bool operator==(const DistanceReading&) const = default;
};

class DistanceTracker {
public:
    static std::shared_ptr<DistanceTracker> create();

    DistanceTracker(const DistanceTracker&) = delete;
    DistanceTracker& operator=(const DistanceTracker&) = delete;

    // The readout starts again from 0; a machine total or packet time from before the start is forgotten, so
    // neither the old total nor the time before the start reaches the new workout.
    void start_workout();
    // Once per treadmill packet; `speed_mps` covers the time since the previous packet.
    DistanceReading track(double now, double speed_mps, std::optional<double> machine_meters);
    // The link carrying distance dropped. Returns the readout to show now.
    double link_lost(bool workout_active);
    // Changes nothing: the readout carries on from the workout's total.
    void end_workout();

    State state() const;

private:
    DistanceTracker() = default;

    mutable std::mutex mutex_;
    State state_;
};

}  // namespace distance
