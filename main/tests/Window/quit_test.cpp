// The quit path: which quit asks, what each answer does, and when the process really ends.
#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

#include <QSignalSpy>
#include <string>
#include <vector>

#include "Window/QuitConfirmation.hpp"
#include "Window/QuitCoordinator.hpp"
#include "Window/WindowTexts.hpp"
#include "quit_fakes.hpp"

namespace {

using Question = QuitConfirmation::Question;
using State = QuitCoordinator::State;

// One row of the table: what is at stake and the question it must lead to. The name becomes part
// of the test's name.
struct QuestionCase {
    const char* name;
    Stake stake;
    Question expected;
};

class QuitQuestion : public ::testing::TestWithParam<QuestionCase> {};

// Asks questionNow() directly, so the choice of question is checked without opening an alert or
// involving the coordinator.
TEST_P(QuitQuestion, FollowsWhatWouldBeLost) {
    const QuestionCase& c = GetParam();
    StakeFakes fakes(c.stake);
    QuitConfirmation confirmation(fakes.workout, &fakes.account);
    EXPECT_EQ(confirmation.questionNow(), c.expected);
}

// The ids only have to differ: w1 is the finished workout waiting in the table, w0 an older one.
const QString w1 = QStringLiteral("w1");
const QString w0 = QStringLiteral("w0");

// A stake lists running, pending, signed in and last upload, in that order. A pending workout
// counts as pushed only if the account is signed in and its last upload has the same id: {false,
// w1, true, w1} asks nothing, while w0 as the last upload, or being signed out, brings the
// question back. A running workout asks in either case, even beside one already pushed.
INSTANTIATE_TEST_SUITE_P(
    Table, QuitQuestion,
    ::testing::Values(QuestionCase{"NothingAtStake", {false, std::nullopt, true, std::nullopt}, Question::None},
                      QuestionCase{"PushedToTheAccount", {false, w1, true, w1}, Question::None},
                      QuestionCase{"AccountHoldsAnOlderWorkout", {false, w1, true, w0}, Question::WorkoutUnpushed},
                      QuestionCase{"SignedOutEvenWithAMatchingJob", {false, w1, false, w1}, Question::WorkoutUnpushed},
                      QuestionCase{"SignedInWithoutUpload", {false, w1, true, std::nullopt}, Question::WorkoutUnpushed},
                      QuestionCase{"Running", {true, std::nullopt, false, std::nullopt}, Question::WorkoutRunning},
                      QuestionCase{"RunningBesideAPushedOne", {true, w0, true, w0}, Question::WorkoutRunning}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuitConfirmationTexts, EachQuestionHasItsOwnTexts) {
    FakeWorkout workout;
    workout.running = true;
    // The account may be null; both questions here are then asked without one.
    QuitConfirmation confirmation(workout, nullptr);
    confirmation.confirm([](bool) {});
    EXPECT_EQ(wordingOf(confirmation),
              (QStringList{"A workout is still running",
                           "Stop it and push it before quitting? Quitting now discards it.", "Stop & Push…",
                           "Quit Without Pushing", "Cancel"}));
    // choose() takes the key's index: 0 pushes, 1 quits without pushing, 2 cancels. Cancelling
    // closes the first question, so the next confirm() words a new one from the changed workout.
    confirmation.choose(2);

    workout.running = false;
    workout.pending = w1;
    confirmation.confirm([](bool) {});
    EXPECT_EQ(wordingOf(confirmation),
              (QStringList{"This workout hasn't been pushed", "Push it before quitting? Quitting now discards it.",
                           "Push…", "Quit Without Pushing", "Cancel"}));
}

// The application's quit road with the window attached, a running workout and links up.
struct QuitRoad : ::testing::Test {
    // The fakes come before the confirmation and the coordinator that are given them, so they are
    // built first and destroyed last.
    FakeWorkout workout;
    FakeAccount account;
    FakeTeardown teardown;
    std::vector<std::string> events;
    QuitConfirmation confirmation{workout, &account};
    // Both callbacks only note their call in the same list, so the tests can check their order and
    // that the process would end just once.
    QuitCoordinator quit{[this] { events.push_back("will terminate"); }, [this] { events.push_back("terminate"); }};
    testing_support::LogCapture logs{logging::LogLevel::Info};

    // Tests start with both things that can hold up a quit, a running workout and open links, and
    // switch off what they don't need.
    QuitRoad() {
        workout.running = true;
        teardown.links = true;
        quit.attachWindow(&confirmation, &teardown);
    }
    // Keeps the lines of the "app" target only, so messages logged by other parts can't upset the
    // comparison.
    std::vector<std::string> appLines() const {
        std::vector<std::string> lines;
        for (const auto& r : logs.records())
            if (r.target == "app") lines.push_back(r.message);
        return lines;
    }
};

TEST_F(QuitRoad, BeforeTheWindowAppearsAQuitEndsAtOnceWithoutTeardown) {
    // A second coordinator with no window attached: the fixture's running workout and links are
    // there, but it knows of neither.
    QuitCoordinator early{[this] { events.push_back("will terminate"); }, [this] { events.push_back("terminate"); }};
    early.requestQuit();
    EXPECT_EQ(events, (std::vector<std::string>{"will terminate", "terminate"}));
    EXPECT_EQ(teardown.begun, 0);
    EXPECT_EQ(early.state(), State::Terminated);
}

TEST_F(QuitRoad, NothingAtStakeAndNoLinksEndsAtOnce) {
    workout.running = false;
    teardown.links = false;
    quit.requestQuit();
    EXPECT_FALSE(confirmation.asking());
    EXPECT_EQ(events, (std::vector<std::string>{"will terminate", "terminate"}));
}

// Cancelling must return the state to Running; left at Asking, the coordinator could not take the
// next request as a new one.
TEST_F(QuitRoad, CancelKeepsEverythingAndStartsNoTeardown) {
    quit.requestQuit();
    EXPECT_TRUE(confirmation.asking());
    EXPECT_EQ(quit.state(), State::Asking);
    confirmation.choose(2);
    EXPECT_EQ(quit.state(), State::Running);
    EXPECT_TRUE(workout.running);
    EXPECT_EQ(workout.stops, 0);
    EXPECT_EQ(teardown.begun, 0);
    EXPECT_TRUE(events.empty());
    quit.requestQuit();  // and the next request asks again
    EXPECT_TRUE(confirmation.asking());
}

// FakeTeardown holds on to the completion until complete() is called, which leaves the quit in
// TearingDown with no event noted. Only then may the two callbacks run.
TEST_F(QuitRoad, QuitWithoutPushingLogsThenWaitsForTheTeardown) {
    quit.requestQuit();
    confirmation.choose(1);
    EXPECT_EQ(appLines(), (std::vector<std::string>{"Quit during a workout without pushing it"}));
    EXPECT_EQ(workout.stops, 0) << "not stopped into a pending push";
    EXPECT_EQ(workout.discards, 1) << "let go, so nothing of it is kept for the next launch";
    EXPECT_EQ(teardown.begun, 1);
    EXPECT_EQ(quit.state(), State::TearingDown);
    EXPECT_TRUE(events.empty());
    quit.requestQuit();  // a second Ctrl+Q meanwhile changes nothing
    EXPECT_EQ(teardown.begun, 1);
    teardown.complete();
    EXPECT_EQ(events, (std::vector<std::string>{"will terminate", "terminate"}));
    EXPECT_EQ(quit.state(), State::Terminated);
}

TEST_F(QuitRoad, QuitWithAFinishedWorkoutLogsItsOwnLine) {
    workout.running = false;
    workout.pending = w1;
    // Without links there is no teardown to wait for, so the quit ends inside choose(1).
    teardown.links = false;
    quit.requestQuit();
    confirmation.choose(1);
    EXPECT_EQ(appLines(), (std::vector<std::string>{"Quit without pushing the finished workout"}));
    EXPECT_EQ(workout.discards, 1);
    EXPECT_FALSE(workout.pending);
    EXPECT_EQ(events, (std::vector<std::string>{"will terminate", "terminate"}));
}

// Choosing to push gives up the quit: the workout is stopped, which leaves it pending, the push is
// requested once, and the state goes back to Running without a teardown.
TEST_F(QuitRoad, StopAndPushStopsTheWorkoutAndStaysOpen) {
    QSignalSpy push(&confirmation, &QuitConfirmation::pushRequested);
    quit.requestQuit();
    confirmation.choose(0);
    EXPECT_EQ(workout.stops, 1);
    EXPECT_EQ(workout.discards, 0);
    EXPECT_EQ(push.count(), 1);
    EXPECT_EQ(quit.state(), State::Running);
    EXPECT_EQ(teardown.begun, 0);
    EXPECT_TRUE(events.empty());
}

// The workout has already ended, so the same key only requests the push.
TEST_F(QuitRoad, PushOnAFinishedWorkoutDoesNotStopAnything) {
    workout.running = false;
    workout.pending = w1;
    QSignalSpy push(&confirmation, &QuitConfirmation::pushRequested);
    quit.requestQuit();
    confirmation.choose(0);
    EXPECT_EQ(workout.stops, 0);
    EXPECT_EQ(push.count(), 1);
    EXPECT_TRUE(events.empty());
}

// Nobody can answer a signal or the end of the desktop session: the running workout is stopped, which keeps it
// as the pending push (on disk), and the links are released.
TEST_F(QuitRoad, TerminationSignalNeverAsksStopsTheWorkoutAndStillReleasesTheLinks) {
    quit.terminationSignal(15);
    EXPECT_FALSE(confirmation.asking());
    EXPECT_EQ(workout.stops, 1);
    EXPECT_EQ(workout.discards, 0);
    // The id is the one FakeWorkout leaves behind when stopped, so the workout was kept and not
    // discarded.
    EXPECT_EQ(workout.pending, QStringLiteral("w-stopped"));
    EXPECT_EQ(teardown.begun, 1);
    EXPECT_TRUE(events.empty());
    quit.terminationSignal(15);  // repeated signals do not start a second teardown
    EXPECT_EQ(teardown.begun, 1);
    teardown.complete();
    EXPECT_EQ(events, (std::vector<std::string>{"will terminate", "terminate"}));
    EXPECT_EQ(appLines().front(), "signal 15 received, quitting");
}

// With the links down, sessionEnding() goes all the way to the end in one call: the question is
// withdrawn, the workout stopped, and both callbacks run.
TEST_F(QuitRoad, TheEndOfTheSessionWithdrawsAnOpenQuestion) {
    teardown.links = false;
    quit.requestQuit();
    ASSERT_TRUE(confirmation.asking());
    quit.sessionEnding();
    EXPECT_FALSE(confirmation.asking());
    EXPECT_EQ(workout.stops, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"will terminate", "terminate"}));
    EXPECT_EQ(appLines().back(), "The desktop session is ending, quitting");
    confirmation.choose(2);  // a late click on the withdrawn alert changes nothing
    EXPECT_EQ(quit.state(), State::Terminated);
    EXPECT_EQ(events.size(), 2u);
}

// Detaching takes away both the confirmation and the teardown, so the workout still running and
// the links still up no longer delay the end.
TEST_F(QuitRoad, AfterTheWindowIsGoneAQuitNoLongerAsks) {
    quit.detachWindow();
    quit.requestQuit();
    EXPECT_FALSE(confirmation.asking());
    EXPECT_EQ(teardown.begun, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"will terminate", "terminate"}));
}

}  // namespace
