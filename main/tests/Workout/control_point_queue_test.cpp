// The control point's queue: one request in flight, answers matched by op code, the 2 s time-out and the wait
// for a late answer after it, targets that give way to newer ones and the Stop that overtakes them.
#include <gtest/gtest.h>

#include <QStringList>

#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Workout/ControlPointQueue.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

using decode::ControlResult;
using End = ControlPointQueue::End;

// Runs the queue on virtual time and keeps three records as hex text: `writes` is what reached the
// radio callback, `sent` what each request was told about going out, and `ended` how each request
// finished. Comparing them shows requests that were dropped without ever being written.
class ControlPointQueueTest : public ::testing::Test {
protected:
    ControlPointQueueTest() : scheduler(clock), queue(scheduler, [this](const QByteArray& b) { writes << QString::fromLatin1(b.toHex()); }) {}

    // Queues a request whose callbacks log under its own hex text. They keep the pointer, not a
    // copy, so `hex` must outlive the request, as string literals do. The first byte is the op
    // code: "05c800" has op 05 and the value 200, low byte first.
    void push(const char* hex) {
        ControlPointQueue::Request r;
        r.bytes = QByteArray::fromHex(hex);
        r.sent = [this, hex] { sent << QString::fromLatin1(hex); };
        r.ended = [this, hex](End how, const ControlResult&) {
            ended << QString::fromLatin1(hex) + (how == End::Answered       ? " answered"
                                                 : how == End::TimedOut     ? " timed out"
                                                 : how == End::AnsweredLate ? " answered late"
                                                                            : " failed");
        };
        queue.push(std::move(r));
    }
    // Hands over a successful answer for `op`; the result says whether the queue accepted it as
    // the answer to one of its requests.
    bool answer(std::uint8_t op) { return queue.answered(op, ControlResult::of(ControlResult::Kind::Success)); }

    testing_support::LogCapture capture;
    ManualClock clock;
    ManualScheduler scheduler;
    ControlPointQueue queue;
    QStringList writes, sent, ended;
};

TEST_F(ControlPointQueueTest, NothingIsWrittenUntilIndicationsAreOnThenOneRequestAtATime) {
    push("00");
    push("05c800");
    EXPECT_TRUE(writes.isEmpty());
    queue.setReady();
    EXPECT_EQ(writes, QStringList{"00"});
    // Request 00 is in flight, so an answer for 05 neither ends it nor releases the queued 05c800.
    EXPECT_FALSE(answer(0x05)) << "an answer to another request is a late one";
    EXPECT_EQ(writes, QStringList{"00"});
    EXPECT_TRUE(answer(0x00));
    EXPECT_EQ(writes, (QStringList{"00", "05c800"}));
    EXPECT_EQ(sent, (QStringList{"00", "05c800"}));
    // The result is "unexpected", yet the request still ends as answered: End tells how the wait
    // finished, and the result travels separately.
    EXPECT_TRUE(queue.answered(std::nullopt, ControlResult::unexpected(0))) << "no op code: the request in flight";
    EXPECT_TRUE(queue.idle());
    EXPECT_EQ(ended, (QStringList{"00 answered", "05c800 answered"}));
}

TEST_F(ControlPointQueueTest, ARequestWithoutAnswerTimesOutAndTheNextWaitsASecondForALateAnswer) {
    queue.setReady();
    push("05c800");
    push("1100000a002833");
    // Virtual time from the write: nothing happens at 1.9 s, the time-out is logged at 2.0 s, the
    // queue still holds back at 2.9 s, and by 3.1 s the extra second is over. Only then does the
    // first request end and the next go out.
    scheduler.advance(1.9);
    EXPECT_EQ(writes.size(), 1);
    scheduler.advance(0.1);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"No answer to control point request 05"});
    scheduler.advance(0.9);
    EXPECT_EQ(writes.size(), 1) << "the late answer may still come";
    EXPECT_TRUE(ended.isEmpty());
    scheduler.advance(0.2);
    EXPECT_EQ(writes, (QStringList{"05c800", "1100000a002833"}));
    EXPECT_EQ(ended, QStringList{"05c800 timed out"});
    // Once 1100000a002833 has been written, an answer for 05 can no longer be tied to the old
    // request, so it is turned away.
    EXPECT_FALSE(answer(0x05)) << "something else went out since: no longer its answer";
    queue.writeFailed();
    EXPECT_EQ(ended.back(), QStringLiteral("1100000a002833 failed")) << "an ATT error ends the request at once";
}

TEST_F(ControlPointQueueTest, ALateAnswerBeforeAnythingElseWasWrittenIsTheAnswer) {
    queue.setReady();
    push("00");
    push("05c800");
    // Lands inside the extra second, which runs from 2 s to 3 s after the write. The request has
    // not been ended yet, so its answer counts as an ordinary one and is not marked late.
    scheduler.advance(2.5);
    EXPECT_TRUE(answer(0x00)) << "half a second after the time-out";
    EXPECT_EQ(ended, QStringList{"00 answered"});
    EXPECT_EQ(writes, (QStringList{"00", "05c800"})) << "the next write follows the late answer at once";

    // No answer within the second after the time-out: the request timed out; an answer after that, with
    // nothing written since, still counts.
    scheduler.advance(3.0);
    EXPECT_EQ(ended.back(), QStringLiteral("05c800 timed out"));
    scheduler.advance(5.0);
    EXPECT_TRUE(answer(0x05));
    // This request reports twice: first "timed out", then "answered late". Code handling `ended`
    // must cope with a second call after a time-out.
    EXPECT_EQ(ended.back(), QStringLiteral("05c800 answered late"));
    EXPECT_FALSE(answer(0x05)) << "answered once";
    EXPECT_TRUE(queue.idle());
}

// While 00 is in flight, 05cd00 replaces 05c800, the last one queued. The 11 request then stands
// between, so 05d200 queues behind it instead of replacing 05cd00, and 05d700 replaces 05d200.
// This keeps targets from jumping over a different kind of request.
TEST_F(ControlPointQueueTest, ANewerTargetReplacesAQueuedOneOnlyWithNothingElseAfterIt) {
    queue.setReady();
    push("00");
    push("05c800");
    push("05cd00");
    push("1100000a002833");
    push("05d200");
    push("05d700");
    answer(0x00);
    answer(0x05);
    answer(0x11);
    answer(0x05);
    EXPECT_EQ(writes, (QStringList{"00", "05cd00", "1100000a002833", "05d700"}));
    EXPECT_EQ(sent, writes) << "a replaced request never went out";
}

// With 05c800 in flight, the Stop removes the waiting 05cd00 and 1100000a002833, which would
// otherwise take effect after it, and moves ahead of 00. The 00 is kept and goes out once the Stop
// is answered; the request in flight is not cut short.
TEST_F(ControlPointQueueTest, AStopDropsQueuedTargetsAndGradesAndGoesNext) {
    queue.setReady();
    push("05c800");
    push("00");
    push("05cd00");
    push("1100000a002833");
    push("0801");
    answer(0x05);
    EXPECT_EQ(writes.back(), QStringLiteral("0801"));
    answer(0x08);
    EXPECT_EQ(writes, (QStringList{"05c800", "0801", "00"}));
    // Request 00 is still in flight here. Its answer would normally release the next write, so
    // answering it shows that closing stops that too.
    queue.close();
    push("05d200");
    answer(0x00);
    EXPECT_EQ(writes.size(), 3) << "a closed queue writes nothing more";
}

}  // namespace
