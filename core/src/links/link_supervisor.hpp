#pragma once
// Bookkeeping for links that drop mid-workout: which devices are waited for and since when, when a failed
// reconnection is retried, which waits have run out, whether anything still drives the workout, and whether
// manual ERG comes back with the trainer. Times are seconds on any monotonic clock, passed by the caller.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace links {

inline constexpr double GIVE_UP_SECONDS = 300.0;     // how long a lost link is waited for
inline constexpr double RETRY_AFTER_SECONDS = 3.0;   // a failed reconnection attempt is retried after this

double link_give_up_seconds();

class LinkSupervisor {
public:
    static std::shared_ptr<LinkSupervisor> create();

    LinkSupervisor(const LinkSupervisor&) = delete;
    LinkSupervisor& operator=(const LinkSupervisor&) = delete;

    // `dropped`: the device or the radio ended the link, not the athlete or the application. True when the
    // application should reconnect and keep the workout going.
    bool link_lost(const std::string& id, bool dropped, bool workout_active, double now);
    // When the device was waited for: the seconds it was away.
    std::optional<double> link_up(const std::string& id, double now);
    // While the device is still waited for: the seconds before trying again. Absent otherwise, and the device
    // is then to be disconnected.
    std::optional<double> connect_failed(const std::string& id, double now);
    // The ids whose wait has run out, in ascending order; they are no longer waited for.
    std::vector<std::string> expired(double now);
    bool is_waiting(const std::string& id) const;
    // The athlete disconnected the device.
    void cancel(const std::string& id);
    // The trainer carrying the control point went down.
    void trainer_lost(bool dropped, bool workout_active, bool erg_engaged, bool plan_running);
    // True once when manual ERG should be put back on now that the trainer's control point is back.
    bool take_resume_manual_erg();
    bool workout_should_end(std::uint32_t live_links) const;
    void workout_stopped();

private:
    LinkSupervisor() = default;

    mutable std::mutex mutex_;
    std::map<std::string, double> waiting_;  // id -> time the link was first lost
    bool resume_manual_erg_ = false;
};

}  // namespace links
