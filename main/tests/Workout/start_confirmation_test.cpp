// Starting a workout while the finished one waits unpushed asks first; the answer decides whether it starts.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>

#include "Workout/PushFirstTexts.hpp"
#include "Window/quit_fakes.hpp"
#include "Workout/StartConfirmation.hpp"
#include "support/log_capture.hpp"

namespace {

// Checks when a request to start must wait for an answer and what each answer does to it. The
// table test builds fakes from a stake, gives request() a callback that counts starts and, where a
// question opens, passes a button number to choose(); the callback, the push signal and the log
// then show the outcome. The other tests send a second request while the question is open and
// compare the question's wording.
enum class Answer { none, push, startAnyway, cancel, escapeCode };

struct Case {
    const char* name;
    Stake stake;
    Answer answer;
    bool asks;
    bool starts;
    bool pushRequested;
};

TEST(StartConfirmationTest, AsksOnlyWhenAFinishedWorkoutWouldBeLost) {
    const QString w = QStringLiteral("w-1");
    const Case cases[] = {
        {"nothing pending", {false, std::nullopt, false, std::nullopt}, Answer::none, false, true, false},
        {"running (a plan switch)", {true, std::nullopt, false, std::nullopt}, Answer::none, false, true, false},
        {"handed to the account", {false, w, true, w}, Answer::none, false, true, false},
        {"uploaded, then signed out", {false, w, false, w}, Answer::push, true, false, true},
        {"another upload", {false, w, true, QStringLiteral("w-0")}, Answer::cancel, true, false, false},
        {"pending, push first", {false, w, false, std::nullopt}, Answer::push, true, false, true},
        {"pending, start anyway", {false, w, false, std::nullopt}, Answer::startAnyway, true, true, false},
        {"pending, cancel", {false, w, false, std::nullopt}, Answer::cancel, true, false, false},
        {"pending, unknown button", {false, w, false, std::nullopt}, Answer::escapeCode, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built before the confirmation that is given its workout and account, so it is also
        // destroyed after it.
        StakeFakes fakes(c.stake);
        StartConfirmation confirmation(fakes.workout, &fakes.account);
        QSignalSpy pushes(&confirmation, &StartConfirmation::pushRequested);
        testing_support::LogCapture capture;
        int starts = 0;

        confirmation.request([&] { ++starts; });
        EXPECT_EQ(confirmation.asking(), c.asks);
        // Without a question the callback runs inside request() itself; with one it has to wait
        // for choose().
        EXPECT_EQ(starts, c.asks ? 0 : 1);
        // Indexed by the Answer value, so the order must follow the enum: push gives 0,
        // startAnyway 1, cancel 2, and escapeCode gives 7, a number outside the three buttons. The
        // -1 only fills the place of none, which is not passed on.
        const int buttons[] = {-1, 0, 1, 2, 7};
        if (c.answer != Answer::none) confirmation.choose(buttons[static_cast<int>(c.answer)]);

        EXPECT_FALSE(confirmation.asking());
        EXPECT_EQ(starts, c.starts ? 1 : 0);
        EXPECT_EQ(pushes.count(), c.pushRequested ? 1 : 0);
        const bool logged = !capture.records().empty();
        // Starting anyway discards the finished workout, so it is the one answer that leaves a
        // line in the log.
        EXPECT_EQ(logged, c.answer == Answer::startAnyway);
        if (logged) {
            EXPECT_EQ(capture.records()[0].target, "workout");
            EXPECT_EQ(capture.records()[0].message, PushFirstTexts::startedWithoutPushing.toStdString());
        }
        EXPECT_EQ(fakes.workout.stops, 0);
    }
}

TEST(StartConfirmationTest, TheLatestRequestWhileAskingIsTheOneThatStarts) {
    FakeWorkout workout;
    workout.pending = QStringLiteral("w-1");
    StartConfirmation confirmation(workout, nullptr);
    QSignalSpy asking(&confirmation, &StartConfirmation::questionChanged);
    QStringList started;
    confirmation.request([&] { started << QStringLiteral("run"); });
    confirmation.request([&] { started << QStringLiteral("ride"); });
    // The second request swaps the waiting callback under the open question, so the signal has
    // fired once, for the opening; the close below makes it two.
    EXPECT_EQ(asking.count(), 1);
    confirmation.choose(1);
    EXPECT_EQ(started, QStringList{QStringLiteral("ride")});
    EXPECT_EQ(asking.count(), 2);
    confirmation.choose(1);  // nothing open: nothing happens
    EXPECT_EQ(started.size(), 1);
}

TEST(StartConfirmationTest, SpeaksWithTheQuitQuestionsWords) {
    FakeWorkout workout;
    StartConfirmation confirmation(workout, nullptr);
    EXPECT_EQ(wordingOf(confirmation),
              (QStringList{PushFirstTexts::unpushedMessage,
                           "Push it before starting a new workout? Starting now discards it.",
                           PushFirstTexts::unpushedFirstButton, "Start Without Pushing", PushFirstTexts::cancel}));
}

}  // namespace
