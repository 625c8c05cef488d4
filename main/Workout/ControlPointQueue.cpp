#include "Workout/ControlPointQueue.hpp"

#include <utility>

#include "Support/AppLog.hpp"

namespace {

constexpr std::uint8_t kSetTargetPower = 0x05;
constexpr std::uint8_t kStop = 0x08;
constexpr std::uint8_t kSetSimulation = 0x11;

QString opText(std::uint8_t op) { return QStringLiteral("%1").arg(op, 2, 16, QLatin1Char('0')).toUpper(); }

bool replaceable(std::uint8_t op) { return op == kSetTargetPower || op == kSetSimulation; }

}  // namespace

ControlPointQueue::ControlPointQueue(Scheduler& scheduler, std::function<void(const QByteArray&)> write)
    : scheduler_(scheduler), write_(std::move(write)) {}

void ControlPointQueue::push(Request request) {
    if (closed_) return;
    const std::uint8_t op = request.op();
    if (op == kStop) {
        std::erase_if(queued_, [](const Request& r) { return replaceable(r.op()); });
        queued_.push_front(std::move(request));
    } else if (replaceable(op) && !queued_.empty() && queued_.back().op() == op && !queued_.back().retry) {
        queued_.back() = std::move(request);
    } else {
        queued_.push_back(std::move(request));
    }
    next();
}

void ControlPointQueue::pushFront(Request request) {
    queued_.push_front(std::move(request));
    next();
}

void ControlPointQueue::setReady() {
    if (ready_) return;
    ready_ = true;
    next();
}

std::optional<std::uint8_t> ControlPointQueue::inFlightOp() const {
    if (!inFlight_) return std::nullopt;
    return inFlight_->op();
}

void ControlPointQueue::next() {
    if (busy_ || inFlight_ || waitingForLateAnswer_ || !ready_ || queued_.empty()) return;
    // Something else goes out: an answer to the request that timed out can no longer be told from its answer.
    timedOut_.reset();
    inFlight_ = std::move(queued_.front());
    queued_.pop_front();
    timeout_ = scheduler_.after(kAnswerTimeoutSeconds, [this] { timedOut(); });
    busy_ = true;
    const QByteArray bytes = inFlight_->bytes;
    if (inFlight_->sent) inFlight_->sent();
    write_(bytes);
    busy_ = false;
    next();
}

void ControlPointQueue::timedOut() {
    appWarn("erg", QStringLiteral("No answer to control point request %1").arg(opText(inFlight_->op())));
    timedOut_ = std::move(*inFlight_);
    inFlight_.reset();
    // A trainer that answers late refuses what is written before its answer: the next write waits for it, a
    // while. Without it the request has timed out.
    waitingForLateAnswer_ = true;
    lateAnswerWait_ = scheduler_.after(kLateAnswerSeconds, [this] {
        waitingForLateAnswer_ = false;
        const Request done = *timedOut_;
        finish(done, End::TimedOut, decode::ControlResult::unexpected(0));
    });
}

bool ControlPointQueue::answered(std::optional<std::uint8_t> requestOp, const decode::ControlResult& result) {
    const auto answers = [requestOp](const Request& r) { return !requestOp || *requestOp == r.op(); };
    if (inFlight_ && answers(*inFlight_)) {
        end(End::Answered, result);
        return true;
    }
    if (!inFlight_ && timedOut_ && answers(*timedOut_)) {
        // The answer of the request that timed out, with nothing written since: it is its answer after all.
        const bool inTime = std::exchange(waitingForLateAnswer_, false);
        lateAnswerWait_.cancel();
        const Request done = std::move(*timedOut_);
        timedOut_.reset();
        finish(done, inTime ? End::Answered : End::AnsweredLate, result);
        return true;
    }
    appInfo("erg", QStringLiteral("Late answer to control point request %1 ignored")
                       .arg(requestOp ? opText(*requestOp) : QStringLiteral("?")));
    return false;
}

void ControlPointQueue::writeFailed() {
    if (inFlight_) end(End::WriteFailed, decode::ControlResult::of(decode::ControlResult::Kind::OperationFailed));
}

void ControlPointQueue::end(End how, const decode::ControlResult& result) {
    timeout_.cancel();
    const Request done = std::move(*inFlight_);
    inFlight_.reset();
    finish(done, how, result);
}

void ControlPointQueue::finish(const Request& done, End how, const decode::ControlResult& result) {
    // What the ended request queues in answer (a retry behind a Request Control) goes out in the order queued.
    const bool wasBusy = std::exchange(busy_, true);
    if (done.ended) done.ended(how, result);
    busy_ = wasBusy;
    next();
}
