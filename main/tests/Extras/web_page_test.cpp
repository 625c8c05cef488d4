// The web page panel's rules without a web view: which typed text names which page, and what the panel shows
// of the view's navigation events (title, loading, back and forward, the time-out).
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>

#include "Extras/WebAddress.hpp"
#include "Extras/WebPageController.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"

namespace {

// Checks which typed text becomes a page address and how WebPageController turns navigation events
// into what the panel shows. The tests play the web view: they call navigationStarted, then
// navigationFinished or navigationFailed, and read the title, the loading state and the history
// flags. What the controller asks of the view comes back as the signals navigate and
// stopRequested, counted with spies. The time-out runs on a manual scheduler, so a minute passes
// at once.
TEST(WebAddressTest, TypedTextToThePageItNames) {
    // A null page means that the text must be refused. Surrounding blanks are dropped, a text
    // without a scheme gets https, and scheme and host come out in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {"example.org", "https://example.org"},
        {"  example.org/a?b=1 \n", "https://example.org/a?b=1"},
        {"http://127.0.0.1:8123/page.html", "http://127.0.0.1:8123/page.html"},
        {"HTTPS://Example.org", "https://example.org"},
        {"example.org/?next=http://other.org", nullptr},  // "://" inside: no scheme is added
        {"", nullptr},
        {" \t\n", nullptr},
        {"two words", nullptr},
        {"file:///etc/passwd", nullptr},
        {"ftp://example.org", nullptr},
        {"chrome://settings", nullptr},
        {"javascript:alert(1)", nullptr},
        {"http://", nullptr},
    };
    for (const auto& [typed, page] : cases) {
        const std::optional<QUrl> url = webAddress(QString::fromUtf8(typed));
        if (page) {
            // Ends the test on a refused address, since the next line dereferences it.
            ASSERT_TRUE(url) << typed;
            EXPECT_EQ(url->toString(), QString::fromUtf8(page)) << typed;
        } else {
            EXPECT_FALSE(url) << typed << " -> " << (url ? url->toString().toStdString() : "");
        }
    }
}

struct WebPageControllerTest : ::testing::Test {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    WebPageController controller{scheduler};
};

TEST_F(WebPageControllerTest, TheTitleBarFollowsThePageTitleAndLoading) {
    EXPECT_EQ(controller.panelTitle(), QStringLiteral("Web Page"));
    controller.navigationStarted();
    EXPECT_TRUE(controller.isLoading());
    // The loading mark is put after a page title, so the panel's own name stays bare while no
    // title has come.
    EXPECT_EQ(controller.panelTitle(), QStringLiteral("Web Page")) << "no title yet";
    controller.titleChanged(QStringLiteral("First"));
    controller.navigationFinished(false, false);
    EXPECT_EQ(controller.panelTitle(), QStringLiteral("First"));
    controller.navigationStarted();
    EXPECT_EQ(controller.panelTitle(), QStringLiteral("First …"));
    controller.navigationFailed();
    EXPECT_FALSE(controller.isLoading());
    EXPECT_EQ(controller.panelTitle(), QStringLiteral("First")) << "a failed page keeps the last title";
}

TEST_F(WebPageControllerTest, BackAndForwardChangeOnlyWhenANavigationFinishes) {
    QSignalSpy history(&controller, &WebPageController::historyChanged);
    controller.navigationStarted();
    // The first flag is back, the second forward.
    controller.navigationFinished(true, false);
    EXPECT_TRUE(controller.canGoBack());
    EXPECT_FALSE(controller.canGoForward());
    controller.navigationStarted();
    controller.navigationFailed();
    EXPECT_TRUE(controller.canGoBack()) << "a failure leaves them";
    // The one signal belongs to the finished navigation; neither the start nor the failure sends
    // another.
    EXPECT_EQ(history.count(), 1);
}

TEST_F(WebPageControllerTest, LoadAsksForTheNamedPageOnly) {
    QSignalSpy navigate(&controller, &WebPageController::navigate);
    controller.load(QStringLiteral(" example.org "));
    controller.load(QStringLiteral("two words"));
    controller.load(QStringLiteral("file:///etc/passwd"));
    // Three loads, one signal: the two refused texts send nothing. It must hold before the first
    // signal's argument is read below.
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://example.org")));
    // mayOpen judges a finished address, so a scheme refused as typed text is refused here too.
    EXPECT_FALSE(controller.mayOpen(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_TRUE(controller.mayOpen(QUrl(QStringLiteral("http://127.0.0.1/"))));
}

TEST_F(WebPageControllerTest, ANavigationStillRunningAfterAMinuteIsStopped) {
    QSignalSpy stop(&controller, &WebPageController::stopRequested);
    controller.navigationStarted();
    scheduler.advance(59);
    EXPECT_EQ(stop.count(), 0);
    // 59 s + 1 s reaches the limit of 60 s exactly.
    scheduler.advance(1);
    EXPECT_EQ(stop.count(), 1);

    controller.navigationStarted();
    controller.navigationFinished(false, false);
    // Twice the limit passes, so a time-out left pending by the finished navigation would show as
    // a second stop.
    scheduler.advance(120);
    EXPECT_EQ(stop.count(), 1) << "a finished navigation is not stopped";
}

}  // namespace
