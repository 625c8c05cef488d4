// ERG control of the trainer's control point: what is written, in which order, and the status line, with the
// trainer's answers given by hand.
#include <gtest/gtest.h>

#include <QStringList>

#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Workout/ErgControl.hpp"
#include "equipment/equipment_log.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

// Puts ErgControl on a real ControlPointQueue, so the tests cover both together: a write leaves
// only when the queue is free, and `answer` is what frees it. `writes` holds bytes as spaced hex,
// `statuses` the sequence of status texts.
class ErgControlTest : public ::testing::Test {
protected:
    ErgControlTest()
        : scheduler(clock),
          erg({[] { return 0.0; }, [this] { return workoutRunning; }, [this] { ++usageWrites; }, [this] { ++gradeWrites; }},
              equipment::EquipmentLog::create()) {
        // `changed` can fire without a new text, so equal neighbours are merged. A text that
        // returns after another one is listed again.
        QObject::connect(&erg, &ErgControl::changed, [this] {
            if (statuses.isEmpty() || statuses.back() != erg.status()) statuses << erg.status();
        });
    }
    // The queue is made ready before it is handed over, so a first request is written at once
    // instead of waiting for indications.
    void adoptTrainer() {
        auto queue = std::make_shared<ControlPointQueue>(scheduler, [this](const QByteArray& b) { writes << QString::fromLatin1(b.toHex(' ')); });
        queue->setReady();
        ASSERT_TRUE(erg.adopt("trainer-1", QStringLiteral("KICKR CORE"), true, {0x2AD2}, queue));
    }
    // The trainer answers the request written last with this result code.
    void answer(std::uint8_t result = 0x01) {
        // Builds the indication from 80, the op code of the last write and the result: after "05
        // c8 00" with the default result it is 80 05 01. There must have been a write, and its
        // request should still be waiting.
        ASSERT_FALSE(writes.isEmpty());
        const QByteArray op = QByteArray::fromHex(writes.back().left(2).toLatin1());
        erg.answered(QByteArray::fromHex("80") + op + QByteArray(1, char(result)));
    }

    testing_support::LogCapture capture;
    ManualClock clock;
    ManualScheduler scheduler;
    QStringList writes;
    QStringList statuses;
    bool workoutRunning = true;
    int usageWrites = 0;
    int gradeWrites = 0;
    // Declared last, so the counters, lists and scheduler its callbacks use exist before it and
    // outlive it.
    ErgControl erg;
};

// Three refusals: a set with only 0x2ACD, a name containing "KICKR RUN" in whatever letter case
// even though 0x2AD2 is there, and a control point that can't be written. The first two are logged
// with the name; the last is silent.
TEST_F(ErgControlTest, AdoptsOnlyAWritableBikeTrainersControlPoint) {
    auto queue = std::make_shared<ControlPointQueue>(scheduler, [](const QByteArray&) {});
    EXPECT_FALSE(erg.adopt("t", QStringLiteral("Treadmill"), true, {0x2ACD}, queue));
    EXPECT_FALSE(erg.adopt("k", QStringLiteral("Wahoo KiCkR rUn 1234"), true, {0x2AD2}, queue));
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Treadmill isn't a bike trainer: not taking control",
                                                            "Wahoo KiCkR rUn 1234 isn't a bike trainer: not taking control"}));
    // Empties the log so that the check below sees only what the third attempt writes.
    capture.clear();
    EXPECT_FALSE(erg.adopt("w", QStringLiteral("Trainer"), false, {0x2AD2}, queue));
    EXPECT_TRUE(capture.records().empty());
    EXPECT_FALSE(erg.available());
    adoptTrainer();
    EXPECT_TRUE(erg.available());
    EXPECT_EQ(erg.status(), QStringLiteral("Trainer control available — request control to start"));
}

TEST_F(ErgControlTest, EachTextShowsWhenItsWriteGoesOutAndEachAnswerWhenItArrives) {
    adoptTrainer();
    // Switching on manual ERG queues two requests, 00 and the 150 W target (96 hex). The target
    // and its status text come out only after 00 is answered.
    erg.toggleManual();
    EXPECT_EQ(writes, QStringList{"00"}) << "the target waits for the answer to Request Control";
    EXPECT_TRUE(erg.engaged());
    EXPECT_EQ(usageWrites, 0) << "counted when written, not when queued";
    answer();
    EXPECT_EQ(writes, (QStringList{"00", "05 96 00"}));
    EXPECT_EQ(usageWrites, 1);
    answer();
    EXPECT_EQ(statuses, (QStringList{"Trainer control available — request control to start", "Requesting control…",
                                     "Trainer accepted command", "Setting target to 150 W…", "Trainer accepted command"}));
    // The queue is free, so 155 W (9b) is written at once and 160 W waits. Taking off 200 would
    // give -40, which is held at 0, and that target replaces the waiting 160 W. The count
    // therefore rises by two, to 3.
    erg.adjustManual(+5);
    erg.adjustManual(+5);
    erg.adjustManual(-200);
    EXPECT_EQ(erg.targetWatts(), 0);
    answer();
    EXPECT_EQ(writes.mid(2), (QStringList{"05 9b 00", "05 00 00"})) << "the queued 160 W gave way to the newer 0 W";
    EXPECT_EQ(usageWrites, 3);
    answer();
    erg.toggleManual();
    EXPECT_FALSE(erg.engaged());
    EXPECT_EQ(writes.back(), QStringLiteral("08 01"));
    EXPECT_EQ(erg.status(), QStringLiteral("Stopping ERG…"));
    // The hold ended with the toggle, so this must add no write: the five are 00, 150 W, 155 W, 0
    // W and the Stop.
    erg.adjustManual(+5);  // outside a hold: nothing
    answer();
    EXPECT_EQ(writes.size(), 5);
}

// Result 05 is not in the table because its first occurrence starts a request for control instead
// of showing a text. An indication too short to hold a result, "8005", is reported as result 0.
TEST_F(ErgControlTest, EveryAnswerHasItsText) {
    adoptTrainer();
    const struct {
        const char* indication;
        const char* text;
    } answers[] = {
        {"800501", "Trainer accepted command"},
        {"800502", "Command not supported"},
        {"800503", "Invalid parameter"},
        {"800504", "Operation failed"},
        {"800507", "Unexpected trainer response (7)"},
        {"8005", "Unexpected trainer response (0)"},
    };
    for (const auto& a : answers) {
        erg.setTargetPower(200);
        erg.answered(QByteArray::fromHex(a.indication));
        EXPECT_EQ(erg.status(), QString::fromUtf8(a.text));
    }
    // The log also carries other lines, so the two odd answers are searched for instead of
    // comparing the whole list. The raw bytes are logged because the status text alone doesn't
    // show them.
    const auto messages = capture.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Control point indication [80 05]"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Control point indication [80 05 07]"), messages.end());
}

// A refused target leads to 00 and then the same target again, three writes in all. The second
// refusal ends it, which prevents an endless loop with a trainer that keeps refusing. Both target
// writes count as usage; 00 does not.
TEST_F(ErgControlTest, ARefusalForWantOfControlAsksForControlAndRetriesOnce) {
    adoptTrainer();
    erg.setTargetPower(200);
    answer(0x05);
    EXPECT_EQ(writes, (QStringList{"05 c8 00", "00"}));
    EXPECT_EQ(erg.status(), QStringLiteral("Requesting control…")) << "the first refusal shows no text";
    answer();
    EXPECT_EQ(writes.back(), QStringLiteral("05 c8 00"));
    answer(0x05);
    EXPECT_EQ(writes.size(), 3) << "retried once only";
    EXPECT_EQ(erg.status(), QStringLiteral("Control not permitted — request control first"));
    EXPECT_EQ(usageWrites, 2) << "the retry counts";

    // A write the radio refuses (an ATT error) is retried the same way and then shows "Operation failed".
    erg.setTargetPower(210);
    // `true` reports the write as failed. The new 210 W target (d2) has its own single retry,
    // although the 200 W one used its up.
    erg.writeCompleted(true);
    EXPECT_EQ(writes.mid(3), (QStringList{"05 d2 00", "00"}));
    answer();
    erg.writeCompleted(true);
    EXPECT_EQ(erg.status(), QStringLiteral("Operation failed"));
}

// ERG can be engaged with no trainer to write to: the state is kept, the status says control is
// unavailable, and no usage is counted since nothing went out. Forgetting an adopted trainer makes
// control unavailable again.
TEST_F(ErgControlTest, WithoutAControlPointNothingIsWritten) {
    erg.toggleManual();
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_TRUE(erg.engaged());
    EXPECT_EQ(erg.status(), QStringLiteral("Trainer control unavailable"));
    EXPECT_EQ(usageWrites, 0);
    adoptTrainer();
    erg.forget();
    EXPECT_FALSE(erg.available());
    EXPECT_EQ(erg.status(), QStringLiteral("Connect a trainer to enable ERG"));
}

// A plan's target is written directly, with no 00 before it, unlike switching on manual ERG.
// `no_change` adds no write, and the release sends the Stop but shows its own reason in place of
// "Stopping ERG…".
TEST_F(ErgControlTest, PlanActionsHoldOrReleaseWithTheReason) {
    adoptTrainer();
    erg.apply(plan::ErgAction::set_target(210));
    EXPECT_TRUE(erg.engaged());
    answer();
    erg.apply(plan::ErgAction::no_change());
    erg.apply(plan::ErgAction::release(plan::RELEASE_PLAN_COMPLETE));
    EXPECT_FALSE(erg.engaged());
    EXPECT_EQ(writes, (QStringList{"05 d2 00", "08 01"}));
    EXPECT_EQ(erg.status(), QStringLiteral("Plan complete — ERG released"));
    EXPECT_EQ(erg.targetWatts(), 210);  // manual ERG resumes at the last target written
}

// During a regain, the trainer's refusal of 00 itself is final: the attempt stops after one write
// and the status tells the rider, instead of asking again.
TEST_F(ErgControlTest, AfterControlWasWithdrawnARefusalEndsTheAttempt) {
    adoptTrainer();
    erg.beginRegain();
    erg.requestControl();
    answer(0x05);
    EXPECT_EQ(writes, QStringList{"00"}) << "not retried";
    EXPECT_EQ(erg.status(), QStringLiteral("Control not permitted — request control first"));
}

}  // namespace
