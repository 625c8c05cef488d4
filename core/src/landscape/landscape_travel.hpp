#pragma once
// The distance travelled through the landscape scene: only ever forward, advanced on every update by a speed
// integrated over time so that the scene glides instead of jumping by whole-metre distance steps.
#include <memory>
#include <mutex>
#include <optional>

namespace landscape {

struct State {
    std::optional<double> last_update_at;
    std::optional<double> last_distance_readout;
    double meters = 0.0;
};

// Which fields are filled decides the source: a run passes its speed (and the distance readout), a ride its
// power.
struct TravelInput {
    double now = 0.0;                       // seconds on any monotonic clock
    std::optional<double> distance_meters;  // the treadmill's distance readout, when there is one
    std::optional<double> speed_mps;
    std::optional<double> power_watts;
};

struct Travel {
    double meters = 0.0;
    double speed_mps = 0.0;  // the speed the scene moved at in this update; 0 when it followed a distance readout

    bool operator==(const Travel&) const = default;
};

inline constexpr double LONGEST_STEP_SECONDS = 2.0;

class LandscapeTravel {
public:
    static std::shared_ptr<LandscapeTravel> create();

    LandscapeTravel(const LandscapeTravel&) = delete;
    LandscapeTravel& operator=(const LandscapeTravel&) = delete;

    Travel update(const TravelInput& input);
    void reset();

private:
    LandscapeTravel() = default;

    std::mutex mutex_;
    State state_;
};

}  // namespace landscape
