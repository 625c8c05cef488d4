#pragma once
// Work handed to the main thread by a part of the sensor store: it runs in the order posted, and never after
// its owner is gone.
#include <functional>
#include <memory>

#include "Support/Scheduler.hpp"

class PostedTasks {
public:
    explicit PostedTasks(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~PostedTasks() { *alive_ = false; }
    PostedTasks(const PostedTasks&) = delete;
    PostedTasks& operator=(const PostedTasks&) = delete;

    void post(std::function<void()> work) {
        scheduler_.post([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
            const auto live = alive.lock();
            if (live && *live) work();
        });
    }
    Scheduler& scheduler() const { return scheduler_; }

private:
    Scheduler& scheduler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
