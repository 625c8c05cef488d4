// The upload of a finished workout to the account server and the following of its job on virtual time: the
// poll every 3 s with the job id as one path segment, its end at "complete" or "failed" or after 60 polls, the
// status line, and the push results counted for usage.
#include "account_fixture.hpp"

#include <QSignalSpy>

#include "Account/AccountTexts.hpp"
#include "support/qt_printers.hpp"
#include "support/ride_recording.hpp"

namespace {

// Runs the store against a scripted peer while the test moves the scheduler by hand, so minutes of
// polling pass in moments. Signing in comes first and drains the start-up requests, which gives
// later request counts a settled base. A push then waits for the server's answer, and each step of
// the clock releases one poll. What the store reports through its usage callback gathers in one
// list, which lives as long as the fixture and is cleared by tests that run several cases.
class AccountUploadTest : public AccountFixture {
protected:
    // A signed-in store that records every push result as "ok code seconds".
    std::unique_ptr<AccountStore> uploadingStore(AccountStore::Timing timing = {}) {
        // The token has to be stored before the store is made, because the store asks the keychain
        // for it at creation.
        keepRefreshToken(peer.grant());
        auto store = std::make_unique<AccountStore>(
            peerConfig(),
            AccountStore::Services{settings, secrets, scheduler, clock, HttpClient(session), browser,
                                   [this](bool ok, const QString& code, std::optional<double> seconds) {
                                       // A missing duration is written as "-", so a push that
                                       // never became a followed job reads "not ok rejected -",
                                       // while a followed one reads "ok complete 9".
                                       results << QStringLiteral("%1 %2 %3")
                                                      .arg(ok ? QStringLiteral("ok") : QStringLiteral("not ok"), code,
                                                           seconds ? QString::number(*seconds) : QStringLiteral("-"));
                                   }},
            timing);
        // The keychain answers through the event loop, and the start-up reload follows that
        // answer. Running the scheduler earlier could find no reload due, and the wait for the
        // user would then time out.
        EXPECT_TRUE(spinUntil([&] { return !store->checkingKeyring(); }));
        scheduler.runDue();
        EXPECT_TRUE(spinUntil([&] { return store->hasUser(); }));
        return store;
    }
    void configureJob(const QString& id, const QStringList& statuses, const QString& error = {}) {
        // Polls take the statuses in order and the last one repeats: a lone "processing" lasts for
        // all sixty polls below. The answer to the push itself is "approved" and uses up none of
        // them.
        peer.configure({{"job", QJsonObject{{"id", id}, {"statuses", QJsonArray::fromStringList(statuses)},
                                            {"error", error}, {"url", "https://www.strava.com/activities/77"}}}});
    }
    // Pushes and waits for the server's answer to the push.
    void push(AccountStore& store, const std::string& workoutId) {
        store.push(rideRecording(600, workoutId));
        EXPECT_TRUE(store.busy());
        ASSERT_TRUE(spinUntil([&] { return !store.busy(); }));
    }
    // Lets one poll interval pass, waits until the peer has seen `requests` requests in all, and then, unless it
    // is the `last`, until the store has taken the answer in (the next poll waits again).
    void nextPoll(qsizetype requests, bool last = false) {
        // The count includes the waiting poll. Firing takes it out and handling the answer
        // schedules the next, so a return to this count means the answer was taken in. After the
        // last poll nothing is scheduled, and waiting for the count would fail.
        const std::size_t waiting = scheduler.pending();
        scheduler.advance(3.0);
        ASSERT_TRUE(spinUntil([&] { return peer.requests().size() >= requests; }));
        if (!last) {
            ASSERT_TRUE(spinUntil([&] { return scheduler.pending() == waiting; }));
        }
    }
    QStringList polls() {
        QStringList out;
        for (const QString& line : requestLines()) {
            // The trailing slash and the method keep the push, "POST /api/workouts", out of the
            // list.
            if (line.startsWith(QStringLiteral("GET /api/workouts/"))) out << line;
        }
        return out;
    }

    QStringList results;
};

TEST_F(AccountUploadTest, APushIsFollowedEveryThreeSecondsUntilItIsOnStrava) {
    // Left unescaped, the slash would split the path, the question mark would begin a query and
    // the hash a fragment. The dots need no escaping and stay as they are.
    configureJob(QStringLiteral("job/7 ?#.."), {"processing", "processing", "complete"});
    auto store = uploadingStore();
    QSignalSpy jobs(store.get(), &AccountStore::jobChanged);
    QStringList statuses;
    QObject::connect(store.get(), &AccountStore::statusTextChanged, [&] { statuses << store->status(); });
    // Also the index of the push in the peer's list. The push makes the total before + 1 and the
    // first poll before + 2, hence before + 3 for the second poll.
    const qsizetype before = peer.requests().size();

    push(*store, "w-1");
    EXPECT_EQ(statuses, (QStringList{"Sending 600 samples…", "Uploading to Strava…"}));
    ASSERT_TRUE(store->job());
    EXPECT_EQ(store->job()->status, "approved");
    EXPECT_EQ(store->job()->workout_id, "w-1");
    const QJsonObject posted = peer.requests().at(before).toObject();
    EXPECT_EQ(posted["method"].toString() + u' ' + posted["path"].toString(), "POST /api/workouts");
    EXPECT_TRUE(posted["body"].toString().contains(R"("workout_id":"w-1")"));
    EXPECT_EQ(posted["headers"].toObject()["content-type"].toString(), "application/json");

    scheduler.advance(2.9);
    // Virtual time alone delivers nothing from the network; these 50 ms of real time let a poll
    // sent too early reach the peer and be seen.
    spinUntil([] { return false; }, 50);
    EXPECT_TRUE(polls().isEmpty()) << "the first poll comes 3 s after the answer";
    // Taken while the first poll is still waiting, for the same check that the helper makes.
    const std::size_t waiting = scheduler.pending();
    scheduler.advance(0.1);
    ASSERT_TRUE(spinUntil([&] { return polls().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return scheduler.pending() == waiting; }));
    nextPoll(before + 3);
    nextPoll(before + 4, true);
    ASSERT_TRUE(spinUntil([&] { return store->status() == AccountTexts::onStrava; }));
    EXPECT_EQ(polls(), QStringList(3, QStringLiteral("GET /api/workouts/job%2F7%20%3F%23..")));
    EXPECT_EQ(store->job()->status, "complete");
    EXPECT_EQ(store->job()->strava_activity_url, "https://www.strava.com/activities/77");
    EXPECT_EQ(jobs.count(), 3) << "approved (the push answer), processing (twice the same), complete";
    // The seconds are virtual: 2.9 + 0.1 + 3 + 3 = 9.
    EXPECT_EQ(results, QStringList{"ok complete 9"});

    scheduler.advance(30.0);
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(polls().size(), 3) << "a finished job is not polled again";
}

TEST_F(AccountUploadTest, AFailedJobShowsTheRefusal) {
    const struct {
        QString error;
        QString status;
    } cases[] = {
        {QStringLiteral("duplicate activity"), QStringLiteral("Strava refused it: duplicate activity")},
        {QString(), QStringLiteral("Strava refused it: ")},
    };
    auto store = uploadingStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        results.clear();
        configureJob(QStringLiteral("job-f"), {"failed"}, c.error);
        push(*store, "w-f");
        // The total is read before the clock moves, so it means one request more than now.
        // "failed" ends the following, so no next poll is awaited.
        nextPoll(peer.requests().size() + 1, true);
        ASSERT_TRUE(spinUntil([&] { return store->status() == c.status; }));
        EXPECT_EQ(results, QStringList{"not ok failed 3"});
    }
}

TEST_F(AccountUploadTest, AJobAlreadyFinishedShowsSentAndIsNotPolled) {
    configureJob(QStringLiteral("job-done"), {});
    // Replaces the peer's usual "approved" answer, so the job is complete before any poll could be
    // scheduled.
    peer.script({{"method", "POST"}, {"path", "/api/workouts"},
                 {"json", QJsonObject{{"job", QJsonObject{{"id", "job-done"}, {"workoutId", "w-2"}, {"status", "complete"},
                                                          {"error", ""}}}}}});
    auto store = uploadingStore();
    push(*store, "w-2");
    EXPECT_EQ(store->status(), AccountTexts::sent);
    scheduler.advance(10.0);
    spinUntil([] { return false; }, 50);
    EXPECT_TRUE(polls().isEmpty());
    // A job that is complete in the push's own answer is not reported to the usage callback.
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(AccountUploadTest, AFailedPushShowsWhyAndCountsUnreachableOrRejected) {
    // An error status and an unreadable 200 both count as rejected; only a connection that gave no
    // answer counts as unreachable.
    const struct {
        const char* name;
        QJsonObject answer;  // to POST /api/workouts; empty: the server is gone
        QString status;
        QString result;
    } cases[] = {
        {"refused", {{"status", 503}, {"json", QJsonObject{{"message", "Uploads paused"}}}}, "Uploads paused", "not ok rejected -"},
        {"not a job", {{"status", 200}, {"json", QJsonObject{{"job", QJsonObject{{"id", "j"}}}}}},
         "PedalWick's answer could not be read (job.workoutId is missing)", "not ok rejected -"},
        {"unreachable", {{"drop", true}, {"times", 2}}, "", "not ok unreachable -"},
    };
    auto store = uploadingStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        QJsonObject script = c.answer;
        script["method"] = "POST";
        script["path"] = "/api/workouts";
        peer.script(script);
        push(*store, "w-3");
        // The unreachable case leaves its expected text empty because the wording is not fixed
        // here; some text must still be shown.
        if (!c.status.isEmpty()) EXPECT_EQ(store->status(), c.status);
        else EXPECT_FALSE(store->status().isEmpty());
        EXPECT_EQ(results, QStringList{c.result});
        EXPECT_FALSE(store->job());
    }
}

TEST_F(AccountUploadTest, FailedPollsAreSkippedSilentlyAndTheFollowingGivesUpAfterSixtyPolls) {
    configureJob(QStringLiteral("job-slow"), {"processing"});
    auto store = uploadingStore();
    push(*store, "w-4");
    // The three scripts answer the first three polls in turn: an error status, a JSON null and a
    // job without its fields. The other 57 polls get the configured "processing".
    peer.script({{"method", "GET"}, {"path", "/api/workouts/job-slow"}, {"status", 500}});
    peer.script({{"method", "GET"}, {"path", "/api/workouts/job-slow"}, {"body", "null"}});
    peer.script({{"method", "GET"}, {"path", "/api/workouts/job-slow"}, {"json", QJsonObject{{"job", QJsonObject{}}}}});
    const qsizetype before = peer.requests().size();
    for (int poll = 1; poll <= 60; ++poll) nextPoll(before + poll, poll == 60);
    // The three bad answers neither cleared the job nor changed its status.
    EXPECT_EQ(store->job()->status, "processing");
    scheduler.advance(60.0);
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(polls().size(), 60) << "a 61st poll never happens";
    EXPECT_EQ(store->status(), AccountTexts::stillProcessing);
    // Giving up is neither success nor failure, so nothing is reported.
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(AccountUploadTest, ForgettingOrReplacingTheJobStopsItsPoll) {
    configureJob(QStringLiteral("job-x"), {"processing", "processing", "complete"});
    auto store = uploadingStore();
    push(*store, "w-5");
    // The poll's request is on its way when the job is forgotten: its answer changes nothing.
    peer.script({{"method", "GET"}, {"path", "/api/workouts/job-x"}, {"delay", 0.3},
                 {"json", QJsonObject{{"job", QJsonObject{{"id", "job-x"}, {"workoutId", "w-5"}, {"status", "complete"},
                                                          {"error", ""}}}}}});
    const qsizetype before = peer.requests().size();
    scheduler.advance(3.0);
    // Once the peer has the request, its answer is held back for 0.3 s, which leaves room to
    // forget the job in between.
    ASSERT_TRUE(spinUntil([&] { return peer.requests().size() > before; }));
    store->forgetJob();
    // Twice the delay of the answer, so the late "complete" has had time to arrive and be ignored.
    spinUntil([] { return false; }, 600);
    EXPECT_FALSE(store->job());
    EXPECT_EQ(store->status(), AccountTexts::uploading) << "the status keeps its text";
    scheduler.advance(30.0);
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(polls().size(), 1);
    EXPECT_TRUE(results.isEmpty());

    configureJob(QStringLiteral("job-y"), {"processing"});
    // No virtual time passes between the two pushes, so the first job is replaced while its first
    // poll is still waiting.
    push(*store, "w-6");
    configureJob(QStringLiteral("job-z"), {"processing"});
    push(*store, "w-7");
    scheduler.advance(3.0);
    spinUntil([] { return false; }, 100);
    // Skips the poll of job-x, which was already sent when that job was forgotten.
    EXPECT_EQ(polls().mid(1), QStringList{"GET /api/workouts/job-z"}) << "only the newer job is followed";
}

TEST_F(AccountUploadTest, SigningOutStopsThePoll) {
    configureJob(QStringLiteral("job-s"), {"processing"});
    auto store = uploadingStore();
    push(*store, "w-8");
    store->signOut();
    EXPECT_FALSE(store->job());
    // Long enough for three polls, had the one scheduled by the push survived the sign-out.
    scheduler.advance(10.0);
    spinUntil([] { return false; }, 50);
    EXPECT_TRUE(polls().isEmpty());
}

}  // namespace
