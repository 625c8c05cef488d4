#pragma once
// The trainer's control point takes one procedure at a time: every request (Request Control, Set Target Power,
// Set Indoor Bike Simulation, Stop) waits in this queue until the request before it is answered by its
// indication "80 <op code> <result>", its write failed, or 2 s passed without an answer. After a time-out the
// next write waits for the late answer, or 1 s more: a trainer that answers late is not written to while its
// answer is owed, and a late answer that comes before anything else was written is the request's answer. The
// first write waits until the control point's indications are switched on. A newer target or grade replaces a
// queued one of the same op code when nothing else is queued after it; a Stop drops every queued target and
// grade and goes next.
#include <QByteArray>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "Support/Scheduler.hpp"
#include "decode/control_point.hpp"

class ControlPointQueue {
public:
    static constexpr double kAnswerTimeoutSeconds = 2.0;
    // How long after a time-out the next write waits for the late answer.
    static constexpr double kLateAnswerSeconds = 1.0;
    // The longest a request keeps the next one waiting.
    static constexpr double kLongestWaitSeconds = kAnswerTimeoutSeconds + kLateAnswerSeconds;

    // How a request ended: its answer; a write refused by the radio; no answer in time (and none in the second
    // after); or an answer that came after the request had ended that way, with nothing written since.
    enum class End { Answered, WriteFailed, TimedOut, AnsweredLate };

    struct Request {
        QByteArray bytes;
        // The bytes went out: status texts and counts belong here, so a replaced request shows and counts nothing.
        std::function<void()> sent;
        // How it ended, with the result of its answer.
        std::function<void(End, const decode::ControlResult&)> ended;
        // The one retry of a refused request: not retried again.
        bool retry = false;
        std::uint8_t op() const { return bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(bytes[0]); }
    };

    ControlPointQueue(Scheduler& scheduler, std::function<void(const QByteArray&)> write);
    ControlPointQueue(const ControlPointQueue&) = delete;
    ControlPointQueue& operator=(const ControlPointQueue&) = delete;

    void push(Request request);
    // Goes out next, before everything queued (a retry and the Request Control in front of it).
    void pushFront(Request request);
    // The control point's indications are switched on: writes may go out.
    void setReady();
    bool ready() const { return ready_; }
    // Nothing pushed from now on is written (the quit, once its Stop is queued).
    void close() { closed_ = true; }
    // Forgets every request not yet written.
    void dropQueued() { queued_.clear(); }

    // An indication of the control point. Answers whether it ended a request: the one in flight, or the one
    // that timed out when nothing was written after it. An answer naming another op code (a late one) ends
    // nothing and is logged. An indication that is no response at all (absent op code) is taken as the answer
    // to the request it can answer.
    bool answered(std::optional<std::uint8_t> requestOp, const decode::ControlResult& result);
    // The radio refused the write in flight (an ATT error): it ends at once.
    void writeFailed();

    bool idle() const { return !inFlight_ && !waitingForLateAnswer_ && queued_.empty(); }
    std::optional<std::uint8_t> inFlightOp() const;

private:
    void next();
    void timedOut();
    void end(End how, const decode::ControlResult& result);
    void finish(const Request& done, End how, const decode::ControlResult& result);

    Scheduler& scheduler_;
    std::function<void(const QByteArray&)> write_;
    std::deque<Request> queued_;
    std::optional<Request> inFlight_;
    ScheduledTask timeout_;
    // The request that timed out, while its answer may still come: until anything else is written.
    std::optional<Request> timedOut_;
    bool waitingForLateAnswer_ = false;  // the second after a time-out: nothing is written
    ScheduledTask lateAnswerWait_;
    bool ready_ = false;
    bool closed_ = false;
    bool busy_ = false;  // writing or ending a request: what is queued meanwhile waits for it
};
