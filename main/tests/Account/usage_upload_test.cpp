// Usage sharing sends its batch through the account store: 120 s after start, without a sign-in, and clears
// what it sent once the server took it.
#include <QJsonDocument>

#include "Usage/Usage.hpp"
#include "Usage/UsageUploader.hpp"
#include "account_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"
#include "usage/usage_log.hpp"

namespace {

// Members are destroyed in reverse order, so usage goes before the store its uploader was made
// from. The pending file lies under the fixture's folder, apart from the settings of whoever runs
// the test.
struct UsageUploadTest : AccountFixture {
    QString config = folder.filePath(QStringLiteral("config/pedalwick"));
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<Usage> usage;

    // Stays signed out on purpose, to show that the batch needs no account. The uploader is set
    // before start(), from which the tests count their virtual time.
    void startSharing() {
        store = makeStore(peerConfig());
        ASSERT_EQ(store->state(), AccountStore::State::signedOut);
        usage = std::make_unique<Usage>(settings, scheduler, Usage::Environment{config, QStringLiteral("1.2.0"),
                                                                                QStringLiteral("debian 12"), QStringLiteral("x86_64")});
        usage->setUploader(usageUploader(*store));
        usage->setEnabled(true);
        usage->start();
    }
    // Empty when the file is missing or cannot be opened, so a caller that needs a batch checks
    // for that first.
    QByteArray pendingFile() const {
        QFile file(usage->pendingFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonArray usagePosts() {
        QJsonArray posts;
        for (const QJsonValue& request : peer.requests()) {
            if (request["path"].toString() == "/api/usage") posts.append(request);
        }
        return posts;
    }
};

TEST_F(UsageUploadTest, TheBatchGoesOutAfter120SecondsAndIsClearedOnSuccess) {
    startSharing();
    // Read before time moves on, because a successful upload removes the file.
    const QByteArray batch = pendingFile();
    ASSERT_FALSE(batch.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(batch)["launches"].toInt(), 1);

    // 119 s must send nothing and one more second must send, which pins the delay at 120 s.
    // Handling events in between lets a request sent too early reach the peer and be counted.
    scheduler.advance(119);
    QCoreApplication::processEvents();
    EXPECT_TRUE(usagePosts().isEmpty());
    scheduler.advance(1);
    ASSERT_TRUE(spinUntil([&] { return !QFile::exists(usage->pendingFilePath()); }));
    const QJsonArray posts = usagePosts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0]["method"].toString(), "POST");
    EXPECT_EQ(posts[0]["body"].toString().toUtf8(), batch);
    EXPECT_FALSE(posts[0]["headers"].toObject().contains("authorization"));
    // The counts in memory have to be cleared along with the file, or the next batch would report
    // the same launch again.
    EXPECT_EQ(usage->log().state().counts, usage::Counts{});
    EXPECT_EQ(store->status(), QString());
}

TEST_F(UsageUploadTest, ARefusedBatchStaysForTheNextTry) {
    peer.script({{"method", "POST"}, {"path", "/api/usage"}, {"status", 503}, {"json", QJsonObject{{"message", "Try later"}}}});
    // Set up before sharing starts, so that the message about the refusal is caught.
    testing_support::LogCapture capture(logging::LogLevel::Info);
    startSharing();
    const QByteArray batch = pendingFile();
    scheduler.advance(120);
    ASSERT_TRUE(spinUntil([&] {
        const auto messages = capture.messages();
        return !messages.empty() && messages.back() == "Usage data not sent: Try later";
    }));
    // The refusal leaves both the file and the count in memory as they were.
    EXPECT_EQ(pendingFile(), batch);
    EXPECT_EQ(usage->log().state().counts.launches, 1u);

    // 120 s have passed already, so 3480 s more bring the time since start to 3600 s.
    scheduler.advance(3600 - 120);  // the hourly try succeeds
    ASSERT_TRUE(spinUntil([&] { return !QFile::exists(usage->pendingFilePath()); }));
    // The refused post and the accepted one.
    EXPECT_EQ(usagePosts().size(), 2);
}

}  // namespace
