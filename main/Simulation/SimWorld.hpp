#pragma once
// The rider (or runner) behind the simulated devices, on the simulation's clock: pedals at a steady cadence,
// puts out power that follows the trainer's ERG target with a short lag (or the road's grade without one),
// and runs at a steady pace on the treadmill. Deterministic: the same times give the same readings.
#include <optional>

// What the rider does: pedal, coast (no power, no cadence, the wheel spins down) or stop.
enum class RiderEffort { Pedal, Coast, Stop };

class SimWorld {
public:
    double cadenceRpm(double now) const;
    // The power at the pedals now. With an ERG target the trainer pulls it toward the target (about 1.5 s
    // time constant); without one the rider rides the grade.
    double watts(double now) const;
    double heartRateBpm(double now) const;
    double runSpeedMps(double now) const;
    double runCadenceSpm(double now) const;
    double bikeSpeedKmh(double now) const;

    // The trainer's resistance: an ERG target, or a simulated grade in percent.
    void setErgTarget(std::optional<double> watts, double now);
    void setGradePercent(double grade, double now);
    std::optional<double> ergTarget() const { return ergTarget_; }
    double gradePercent() const { return grade_; }

    // Stops or resumes pedalling and running (power, cadence and speed fall to 0 while stopped).
    void setMoving(bool moving) { effort_ = moving ? RiderEffort::Pedal : RiderEffort::Stop; }
    bool moving() const { return effort_ == RiderEffort::Pedal; }
    // Pedals, coasts or stops from `now` on; coasting keeps the bike speed of that moment and lets it fall off.
    void setEffort(RiderEffort effort, double now);
    RiderEffort effort() const { return effort_; }

private:
    double freeWatts(double now) const;
    std::optional<double> ergTarget_;
    double grade_ = 0.0;
    double fromWatts_ = 0.0;   // the power when the resistance last changed
    double changedAt_ = 0.0;
    RiderEffort effort_ = RiderEffort::Pedal;
    double coastFromKmh_ = 0.0;  // the bike speed when coasting began
    double coastAt_ = 0.0;
};
