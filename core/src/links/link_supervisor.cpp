/*
 * Tracks lost links in a map from device id to the time of the first loss. link_lost() starts a
 * wait; link_up(), connect_failed(), expired(), cancel() and workout_stopped() can end it. A
 * separate flag remembers that manual ERG is to be resumed, set by trainer_lost() and consumed by
 * take_resume_manual_erg(). Each method of the class that touches this state holds the mutex
 * throughout, so calls may come from several threads.
 */
#include "links/link_supervisor.hpp"

#include <algorithm>
#include <utility>

namespace links {

double link_give_up_seconds() { return GIVE_UP_SECONDS; }

std::shared_ptr<LinkSupervisor> LinkSupervisor::create() {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<LinkSupervisor>(new LinkSupervisor());
}

bool LinkSupervisor::link_lost(const std::string& id, bool dropped, bool workout_active, double now) {
    std::lock_guard lock(mutex_);
    if (dropped && workout_active) {
        waiting_.try_emplace(id, now);  // a repeated loss keeps the first loss time
        return true;
    }
    // A deliberate disconnection, or a loss outside a workout, also ends a wait already running
    // for this device.
    waiting_.erase(id);
    return false;
}

std::optional<double> LinkSupervisor::link_up(const std::string& id, double now) {
    std::lock_guard lock(mutex_);
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) return std::nullopt;
    // A clock reading earlier than the loss counts as no time away.
    const double away = std::max(now - found->second, 0.0);
    waiting_.erase(found);
    return away;
}

std::optional<double> LinkSupervisor::connect_failed(const std::string& id, double now) {
    std::lock_guard lock(mutex_);
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) return std::nullopt;
    // The limit runs from the first loss, not from the last attempt: at 299 seconds the answer is
    // another retry, at 300 the wait is removed and nothing is returned.
    if (now - found->second < GIVE_UP_SECONDS) return RETRY_AFTER_SECONDS;
    waiting_.erase(found);
    return std::nullopt;
}

std::vector<std::string> LinkSupervisor::expired(double now) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> gone;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (now - it->second >= GIVE_UP_SECONDS) {
            gone.push_back(it->first);
            // erase() returns the next entry; the erased iterator may not be advanced.
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

bool LinkSupervisor::is_waiting(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return waiting_.contains(id);
}

void LinkSupervisor::cancel(const std::string& id) {
    std::lock_guard lock(mutex_);
    waiting_.erase(id);
}

void LinkSupervisor::trainer_lost(bool dropped, bool workout_active, bool erg_engaged, bool plan_running) {
    std::lock_guard lock(mutex_);
    // Only manual ERG that was holding when the trainer dropped mid-workout comes back with it.
    if (dropped && workout_active && erg_engaged && !plan_running) resume_manual_erg_ = true;
}

// Reading clears the flag, so one loss resumes ERG at most once.
bool LinkSupervisor::take_resume_manual_erg() {
    std::lock_guard lock(mutex_);
    return std::exchange(resume_manual_erg_, false);
}

bool LinkSupervisor::workout_should_end(std::uint32_t live_links) const {
    std::lock_guard lock(mutex_);
    // A wait past its limit still counts here until expired() or connect_failed() removes it.
    return live_links == 0 && waiting_.empty();
}

void LinkSupervisor::workout_stopped() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
    // Without this, a resume left over from this workout could be taken in the next one.
    resume_manual_erg_ = false;
}

}  // namespace links
