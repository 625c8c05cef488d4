// ERG control of the trainer's control point: what is written, in which order, and the status line.
#include <gtest/gtest.h>

#include <QStringList>

#include "Workout/ErgControl.hpp"
#include "equipment/equipment_log.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

class ErgControlTest : public ::testing::Test {
protected:
    ErgControlTest()
        : erg({[this](const QByteArray& b) { writes << QString::fromLatin1(b.toHex(' ')); }, [] { return 0.0; },
               [this] { return workoutRunning; }, [this] { ++usageWrites; }},
              equipment::EquipmentLog::create()) {
        QObject::connect(&erg, &ErgControl::changed, [this] {
            if (statuses.isEmpty() || statuses.back() != erg.status()) statuses << erg.status();
        });
    }
    void adoptTrainer() { ASSERT_TRUE(erg.adopt("trainer-1", QStringLiteral("KICKR CORE"), true, {0x2AD2})); }

    testing_support::LogCapture capture;
    QStringList writes;
    QStringList statuses;
    bool workoutRunning = true;
    int usageWrites = 0;
    ErgControl erg;
};

TEST_F(ErgControlTest, AdoptsOnlyAWritableBikeTrainersControlPoint) {
    EXPECT_FALSE(erg.adopt("t", QStringLiteral("Treadmill"), true, {0x2ACD}));
    EXPECT_FALSE(erg.adopt("k", QStringLiteral("Wahoo KiCkR rUn 1234"), true, {0x2AD2}));
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Treadmill isn't a bike trainer: not taking control",
                                                            "Wahoo KiCkR rUn 1234 isn't a bike trainer: not taking control"}));
    capture.clear();
    EXPECT_FALSE(erg.adopt("w", QStringLiteral("Trainer"), false, {0x2AD2}));
    EXPECT_TRUE(capture.records().empty());
    EXPECT_FALSE(erg.available());
    adoptTrainer();
    EXPECT_TRUE(erg.available());
    EXPECT_EQ(erg.status(), QStringLiteral("Trainer control available — request control to start"));
}

TEST_F(ErgControlTest, ManualErgRequestsControlThenHoldsTheTargetAndSteps) {
    adoptTrainer();
    erg.toggleManual();
    EXPECT_EQ(writes, (QStringList{"00", "05 96 00"}));
    EXPECT_TRUE(erg.engaged());
    erg.answered(QByteArray::fromHex("800001"));
    erg.answered(QByteArray::fromHex("800501"));
    EXPECT_EQ(statuses, (QStringList{"Trainer control available — request control to start", "Requesting control…",
                                     "Setting target to 150 W…", "Trainer accepted command"}));
    erg.adjustManual(+5);
    erg.adjustManual(-200);
    EXPECT_EQ(erg.targetWatts(), 0);
    EXPECT_EQ(writes.mid(2), (QStringList{"05 9b 00", "05 00 00"}));
    erg.toggleManual();
    EXPECT_FALSE(erg.engaged());
    EXPECT_EQ(writes.back(), QStringLiteral("08 01"));
    EXPECT_EQ(erg.status(), QStringLiteral("Stopping ERG…"));
    erg.adjustManual(+5);  // outside a hold: nothing
    EXPECT_EQ(writes.size(), 5);
    EXPECT_EQ(usageWrites, 3);
}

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
        {"800505", "Control not permitted — request control first"},
        {"800507", "Unexpected trainer response (7)"},
        {"8005", "Unexpected trainer response (0)"},
    };
    for (const auto& a : answers) {
        erg.answered(QByteArray::fromHex(a.indication));
        EXPECT_EQ(erg.status(), QString::fromUtf8(a.text));
    }
    const auto messages = capture.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Control point indication [80 05]"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Control point indication [80 05 07]"), messages.end());
}

TEST_F(ErgControlTest, WithoutAControlPointNothingIsWritten) {
    erg.toggleManual();
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_TRUE(erg.engaged());
    EXPECT_EQ(erg.status(), QStringLiteral("Trainer control unavailable"));
    adoptTrainer();
    erg.forget();
    EXPECT_FALSE(erg.available());
    EXPECT_EQ(erg.status(), QStringLiteral("Connect a trainer to enable ERG"));
}

TEST_F(ErgControlTest, PlanActionsHoldOrReleaseWithTheReason) {
    adoptTrainer();
    erg.apply(plan::ErgAction::set_target(210));
    EXPECT_TRUE(erg.engaged());
    erg.apply(plan::ErgAction::no_change());
    erg.apply(plan::ErgAction::release(plan::RELEASE_PLAN_COMPLETE));
    EXPECT_FALSE(erg.engaged());
    EXPECT_EQ(writes, (QStringList{"05 d2 00", "08 01"}));
    EXPECT_EQ(erg.status(), QStringLiteral("Plan complete — ERG released"));
    EXPECT_EQ(erg.targetWatts(), 210);  // manual ERG resumes at the last target written
}

}  // namespace
