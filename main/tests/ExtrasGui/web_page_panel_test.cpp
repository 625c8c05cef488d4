// The web page panel on the canvas with the real web engine, loading pages from a small HTTP server on
// 127.0.0.1 that the test starts: the stored address loaded on appearing, typed addresses, following a link,
// the title bar, back and forward, local files refused, and a fresh history after closing.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Extras/ExtraPanels.hpp"
#include "Extras/WebPageController.hpp"
#include "canvas_window.hpp"
#include "support/fetch_trap.hpp"
#include "support/pixels.hpp"
#include "support/typing.hpp"

namespace {

// Python's HTTP server over a folder of pages, on a free port of 127.0.0.1.
class PageServer {
public:
    PageServer() {
        write(QStringLiteral("first.html"),
              "<html><head><title>First</title></head><body style='margin:0;background:#fff'>"
              "<a href='second.html' style='display:block;height:340px;font:40px sans-serif'>to the second</a>"
              "</body></html>");
        write(QStringLiteral("second.html"), "<html><head><title>Second</title></head><body>two</body></html>");
        server_.setProgram(QStringLiteral("python3"));
        server_.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                              QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--directory"), pages_.path()});
        server_.start();
        const QRegularExpression serving(QStringLiteral("port (\\d+)"));
        QByteArray said;
        // Python starts in a fraction of a second, and in several on a loaded machine.
        (void)QTest::qWaitFor([&] {
            said += server_.readAllStandardOutput();
            return serving.match(QString::fromUtf8(said)).hasMatch();
        }, 30'000);
        port_ = serving.match(QString::fromUtf8(said)).captured(1).toInt();
    }
    ~PageServer() {
        server_.kill();
        server_.waitForFinished(5000);
    }
    int port() const { return port_; }
    QString url(const QString& page) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(page); }
    void write(const QString& name, const QByteArray& html) {
        QFile file(pages_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    }

private:
    QTemporaryDir pages_;
    QProcess server_;
    int port_ = 0;
};

struct WebPagePanelTest : WebEngineCanvasTest {
    PageServer server;
    WebPageStore& store = *h.view->extraPanels().webPage();

    void SetUp() override {
        ASSERT_GT(server.port(), 0) << "the page server did not start";
        showCanvas();
    }
    QQuickItem* panel() { return find(QStringLiteral("extra:webPage")); }
    QString title() { return panel()->property("title").toString(); }
    bool enabled(const char* key) { return item(QString::fromLatin1(key))->isEnabled(); }
    // The engine answers in its own time: wait until the title bar reads `text` and loading ended.
    bool reads(const QString& text) {
        return QTest::qWaitFor([&] { return panel() && title() == text; }, 20'000);
    }
    void type(const QString& text) {
        QQuickItem* input = item(QStringLiteral("webAddressInput"));
        click(input);
        input->setProperty("text", QString());
        typeText(window.get(), text);
        QTest::keyClick(window.get(), Qt::Key_Return);
    }
};

// Whether the web engine's QML module is loaded in this process (the web engine starts with it).
bool webEngineQmlLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqtwebenginequickplugin");
}

struct WebEngineLoadingTest : WebPagePanelTest {
    bool loadedBefore = webEngineQmlLoaded();
};

// The web engine costs some 50 MiB and child processes: a ride without a web view never loads it. Only files
// loaded on demand (an extra panel's own file) may import QtWebEngine.
TEST_F(WebEngineLoadingTest, TheWebEngineIsLoadedWithTheFirstWebPagePanelNotWithTheCanvasOrOtherPanels) {
    if (loadedBefore) GTEST_SKIP() << "an earlier test in this process loaded the web engine";
    for (ExtraPanelID id : {ExtraPanelID::whiteboard, ExtraPanelID::countdown, ExtraPanelID::stopwatch}) showPanel(id);
    EXPECT_FALSE(webEngineQmlLoaded());
    showPanel(ExtraPanelID::webPage);
    EXPECT_TRUE(webEngineQmlLoaded());
}

TEST_F(WebPagePanelTest, LoadsTypedAddressesFollowsLinksAndGoesBackAndForward) {
    showPanel(ExtraPanelID::webPage);
    EXPECT_EQ(title(), QStringLiteral("Web Page"));
    EXPECT_EQ(item(QStringLiteral("webAddressInput"))->property("text").toString(), QString());
    EXPECT_FALSE(enabled("webBack"));
    EXPECT_FALSE(enabled("webForward"));

    auto* controller = panel()->property("controller").value<WebPageController*>();
    ASSERT_TRUE(controller);
    QStringList titles;
    QObject::connect(controller, &WebPageController::panelTitleChanged, controller,
                     [&] { titles << controller->panelTitle(); });

    const QString typed = QStringLiteral("  ") + server.url(QStringLiteral("first.html")) + QStringLiteral(" ");
    type(typed);
    EXPECT_EQ(store.urlString(), typed) << "the store keeps the text as typed";
    ASSERT_TRUE(reads(QStringLiteral("First")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isLoading(); }, 10'000));
    EXPECT_FALSE(enabled("webBack")) << "one page, no history";
    // The engine draws the page a moment after it loaded: the picture once the view shows the link, in the
    // engine's link blue.
    QQuickItem* web = item(QStringLiteral("webView"));
    shootOnce(QStringLiteral("extra-web-page"),
              [&](const QImage& shown) { return pixelsOfColour(shown, sceneRect(web), qRgb(0, 0, 0xEE)) > 500; }, 20'000);

    // Following the link that fills the page.
    titles.clear();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, web->mapToScene(QPointF(200, 100)).toPoint());
    ASSERT_TRUE(reads(QStringLiteral("Second")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled("webBack"); }, 10'000));
    EXPECT_FALSE(enabled("webForward"));
    EXPECT_TRUE(titles.contains(QStringLiteral("First …"))) << titles.join(u'|').toStdString();
    EXPECT_EQ(titles.back(), QStringLiteral("Second"));

    click(item(QStringLiteral("webBack")));
    ASSERT_TRUE(reads(QStringLiteral("First")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled("webForward"); }, 10'000));
    EXPECT_FALSE(enabled("webBack"));
    click(item(QStringLiteral("webForward")));
    ASSERT_TRUE(reads(QStringLiteral("Second")));

    // A local file is not opened; the page stays.
    QSignalSpy asked(controller, &WebPageController::navigate);
    type(QStringLiteral("file:///etc/hostname"));
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_TRUE(asked.isEmpty()) << "the view is not asked to open it";
    EXPECT_EQ(title(), QStringLiteral("Second"));
    EXPECT_EQ(store.urlString(), QStringLiteral("file:///etc/hostname"));
}

TEST_F(WebPagePanelTest, ShowingThePanelLoadsTheStoredAddressWithAFreshHistory) {
    store.setUrlString(server.url(QStringLiteral("first.html")));
    showPanel(ExtraPanelID::webPage);
    EXPECT_EQ(item(QStringLiteral("webAddressInput"))->property("text").toString(), store.urlString());
    ASSERT_TRUE(reads(QStringLiteral("First")));
    type(server.url(QStringLiteral("second.html")));
    ASSERT_TRUE(reads(QStringLiteral("Second")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled("webBack"); }, 10'000));

    closePanel(ExtraPanelID::webPage);
    showPanel(ExtraPanelID::webPage);
    // The title reads "Second" without " …" once the page loaded, when the view's history is taken over.
    ASSERT_TRUE(reads(QStringLiteral("Second")));
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_FALSE(enabled("webBack")) << "the history went with the closed panel";
}

// A page's title is shown in the title bar as it is: tags in it are letters, and an image it names is not
// fetched by the title bar.
TEST_F(WebPagePanelTest, APagesTitleIsShownAsPlainTextAndFetchesNothing) {
    FetchTrap trap;
    server.write(QStringLiteral("markup.html"),
                 "<html><head><title>" + trap.markup().toHtmlEscaped().toUtf8() + "</title></head><body>m</body></html>");
    showPanel(ExtraPanelID::webPage);
    type(server.url(QStringLiteral("markup.html")));
    ASSERT_TRUE(reads(trap.markup()));
    QQuickItem* bar = findItem(panel(), QStringLiteral("panelTitle"));
    ASSERT_TRUE(bar);
    const QImage shot = shootOnce(QStringLiteral("extra-web-page-markup-title"),
                                  [&](const QImage& shown) { return drawnWidth(shown, sceneRect(bar)) > 200; });
    trap.expectShownAsPlainText(engine, *window, shot, {bar}, 200);
}

}  // namespace
