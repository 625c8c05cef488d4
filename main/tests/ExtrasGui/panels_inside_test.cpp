// Every panel, built-in and extra, shows whole inside the main window and clear of the toolbar lying at its
// default place, at the smallest window (where the toolbar wraps onto a second row) and at the default size,
// wherever its place is stored and however large: a place that does not fit is drawn moved in (and a panel too
// big for the window smaller), and stays stored as it was. Each panel is read off the window's picture, alone
// on the canvas: all four edges of its frame show in its colour. New extra panels open at their default
// places. Pictures go to PEDALWICK_SHOT_DIR.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>
#include <set>
#include <sstream>

#include "Extras/ExtraPanels.hpp"
#include "Layout/LayoutStore.hpp"
#include "Panels/PanelFrameMath.hpp"
#include "Popovers/ToolbarPopovers.hpp"
#include "Popovers/WorkoutPopover.hpp"
#include "canvas_window.hpp"

namespace {

struct PanelsInsideTest : WebEngineCanvasTest {
    // The stored places each panel is tried at besides its own default: the corners a move can store, and one
    // at the largest scale.
    static std::vector<PanelState> cornerPlaces() {
        return {{0.05, 0.05}, {0.95, 0.05}, {0.05, 0.95}, {0.95, 0.95}, {0.95, 0.95, 3, 3}};
    }
    static std::string text(const QRectF& r) {
        std::ostringstream out;
        out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
        return out.str();
    }

    PanelsInsideTest() : WebEngineCanvasTest(WindowHarness::Radio::simulated) {}

    LayoutStore& layout = h.view->layout();
    ExtraPanels& stores = h.view->extraPanels();

    void SetUp() override {
        // A ride on every kind of device, so that most built-in panels have readings.
        auto* popovers = qobject_cast<ToolbarPopovers*>(h.view->popoversObject());
        ASSERT_TRUE(popovers);
        h.ride({simcatalog::trainer(), simcatalog::heartStrap(), simcatalog::powerMeter(),
                simcatalog::cadenceSensor(), simcatalog::treadmill()},
               2);
        popovers->workout()->startRide();
        h.scheduler.advance(120);
        showModuleFile(QStringLiteral("Main.qml"),
                       {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}});
        ASSERT_TRUE(window);
        h.account.signIn(QStringLiteral("a.rider.with.a.long.name@example.org"));
    }
    // What the window shows once what the last change posted (the panels' deferred calls) has run and a frame
    // has drawn it.
    QImage picture(const QString& name) {
        EXPECT_TRUE(postedEventsProcessed()) << name.toStdString();
        EXPECT_TRUE(frameDrawn(*window)) << name.toStdString();
        return shoot(name);
    }
    static QRectF sceneRect(QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }

    // The built-in panels that have readings now.
    std::vector<PanelID> builtIns() {
        std::vector<PanelID> shown;
        for (PanelID id : allPanelIDs()) {
            QQuickItem* panel = find(QStringLiteral("panel:") + panelRawValue(id));
            if (panel && panel->isVisible()) shown.push_back(id);
        }
        return shown;
    }
    // Only `keep` on the canvas (a built-in panel or "extra:<id>"); the others removed or switched off.
    void alone(const QString& keep) {
        std::set<PanelID> removed;
        for (PanelID id : allPanelIDs()) {
            if (QStringLiteral("panel:") + panelRawValue(id) != keep) removed.insert(id);
        }
        layout.setRemoved(removed);
        for (ExtraPanelID id : allExtraPanelIDs()) {
            const QString name = QStringLiteral("extra:") + extraPanelRawValue(id);
            if (name == keep) showPanel(id);
            else closePanel(id);
        }
    }

    // Whether every edge of the panel's drawn box shows in `tint` in the picture: along each edge, most points
    // have a pixel of that colour within 8 pixels inside the edge (its border, under the dashed outline of
    // customizing, drawn 3 times as wide on a panel at scale 3; the title bar along the top).
    static std::string edgesMissing(const QImage& picture, const QRectF& box, const QColor& tint) {
        const auto tinted = [&](QPointF at) {
            const QPoint p = at.toPoint();
            if (!picture.rect().contains(p)) return false;
            const QColor c = picture.pixelColor(p);
            return std::abs(c.red() - tint.red()) <= 40 && std::abs(c.green() - tint.green()) <= 40 &&
                   std::abs(c.blue() - tint.blue()) <= 40;
        };
        struct Edge {
            const char* name;
            QPointF from;
            QPointF to;
            QPointF inward;
        };
        const Edge edges[] = {
            {"top", box.topLeft(), box.topRight(), {0, 1}},
            {"bottom", box.bottomLeft() - QPointF(0, 1), box.bottomRight() - QPointF(0, 1), {0, -1}},
            {"left", box.topLeft(), box.bottomLeft(), {1, 0}},
            {"right", box.topRight() - QPointF(1, 0), box.bottomRight() - QPointF(1, 0), {-1, 0}},
        };
        std::string missing;
        for (const Edge& edge : edges) {
            int found = 0;
            const int samples = 16;
            for (int i = 0; i < samples; ++i) {
                const double t = 0.2 + 0.6 * i / (samples - 1);  // clear of the corners' keys and grips
                const QPointF along = edge.from + (edge.to - edge.from) * t;
                bool hit = false;
                for (int depth = 0; depth <= 8 && !hit; ++depth) hit = tinted(along + edge.inward * depth);
                found += hit ? 1 : 0;
            }
            if (found < samples - 2) missing += std::string(missing.empty() ? "" : ", ") + edge.name;
        }
        return missing;
    }

    // Checks the panel named `name` as the window shows it now.
    void expectWholeAndClear(const QString& name, const QString& shot) {
        QQuickItem* panel = find(name);
        ASSERT_TRUE(panel) << name.toStdString();
        QQuickItem* box = findItem(panel, QStringLiteral("panelBox"));
        ASSERT_TRUE(box);
        const QImage shown = picture(shot);
        const QRectF drawn = sceneRect(box);
        const QColor tint = panel->property("tint").value<QColor>();
        EXPECT_EQ(edgesMissing(shown, drawn, tint), "") << "edges missing from the picture at " << text(drawn);
        EXPECT_TRUE(QRectF(window->contentItem()->boundingRect()).contains(drawn)) << text(drawn);
        EXPECT_FALSE(drawn.intersects(sceneRect(item(QStringLiteral("toolbarBox"))))) << text(drawn);
        if (QQuickItem* close = findItem(panel, QStringLiteral("closeControl")); close && close->isVisible()) {
            EXPECT_TRUE(drawn.contains(sceneRect(close)));
        }
    }
};

TEST_F(PanelsInsideTest, EveryPanelIsDrawnInsideTheWindowAndClearOfTheToolbar) {
    const std::vector<PanelID> panels = builtIns();
    ASSERT_GE(panels.size(), 6u);
    struct WindowSize {
        QSize size;
        bool wrapped;
    };
    for (const WindowSize& s : {WindowSize{{880, 640}, true}, WindowSize{{1280, 800}, false}}) {
        resizeTo(s.size);
        const QString size = QStringLiteral("%1x%2").arg(s.size.width()).arg(s.size.height());
        SCOPED_TRACE(size.toStdString());
        // Customizing draws the frames thicker and shows more toolbar keys; tried in the small window.
        for (const bool customizing : {false, true}) {
            if (customizing && !s.wrapped) continue;
            layout.setCustomizing(customizing);

            for (PanelID id : panels) {
                const QString name = QStringLiteral("panel:") + panelRawValue(id);
                SCOPED_TRACE(name.toStdString());
                alone(name);
                const PanelState standard = LayoutStore::defaults().at(id);
                std::vector<PanelState> places{standard};
                for (const PanelState& corner : cornerPlaces()) places.push_back(corner);
                for (std::size_t i = 0; i < places.size(); ++i) {
                    SCOPED_TRACE(i);
                    layout.setPanel(id, places[i]);
                    expectWholeAndClear(name, QStringLiteral("panel-inside-%1-%2-%3%4")
                                                  .arg(size, panelRawValue(id))
                                                  .arg(i)
                                                  .arg(customizing ? QStringLiteral("-customizing") : QString()));
                    EXPECT_EQ(layout.panels().at(id), places[i]) << "the stored place stays as it was";
                }
            }
            if (customizing) continue;  // the extra panels' frames do not change while customizing

            for (ExtraPanelID id : allExtraPanelIDs()) {
                const QString name = QStringLiteral("extra:") + extraPanelRawValue(id);
                SCOPED_TRACE(name.toStdString());
                alone(name);
                // Each opens at its default place first.
                std::vector<std::optional<PanelState>> places{std::nullopt};
                for (const PanelState& corner : cornerPlaces()) places.push_back(corner);
                for (std::size_t i = 0; i < places.size(); ++i) {
                    SCOPED_TRACE(i);
                    PanelGeometryStore* store = nullptr;
                    switch (id) {
                    case ExtraPanelID::countdown: store = stores.countdown(); break;
                    case ExtraPanelID::webPage: store = stores.webPage(); break;
                    case ExtraPanelID::landscape: store = stores.landscape(); break;
                    case ExtraPanelID::territory: store = stores.territory(); break;
                    case ExtraPanelID::whiteboard:
                    case ExtraPanelID::stopwatch: break;  // their places live in their views
                    }
                    if (places[i] && store) store->setGeometry(*places[i]);
                    if (places[i] && !store) find(name)->setProperty("geometry", PanelFrameMath::mapFromState(*places[i]));
                    expectWholeAndClear(name, QStringLiteral("panel-inside-%1-%2-%3")
                                                  .arg(size, extraPanelRawValue(id))
                                                  .arg(i));
                    if (places[i] && store) EXPECT_EQ(store->geometry(), *places[i]) << "the stored place stays";
                }
            }
        }
        // The toolbar lay at its default place, on two rows or more in the small window.
        const QRectF toolbar = sceneRect(item(QStringLiteral("toolbarBox")));
        const double keyHeight = sceneRect(item(QStringLiteral("customizeKey"))).height();
        if (s.wrapped) EXPECT_GT(toolbar.height(), 1.5 * keyHeight + 16) << text(toolbar);
    }
}

TEST_F(PanelsInsideTest, NewExtraPanelsOpenAtTheirDefaultPlaces) {
    const struct {
        ExtraPanelID id;
        double x;
        double y;
    } defaults[] = {
        {ExtraPanelID::whiteboard, 0.5, 0.55}, {ExtraPanelID::countdown, 0.82, 0.32},
        {ExtraPanelID::webPage, 0.5, 0.5},     {ExtraPanelID::stopwatch, 0.5, 0.5},
        {ExtraPanelID::landscape, 0.5, 0.15},  {ExtraPanelID::territory, 0.5, 0.5},
    };
    for (const auto& d : defaults) {
        const QString name = QStringLiteral("extra:") + extraPanelRawValue(d.id);
        SCOPED_TRACE(name.toStdString());
        alone(name);
        const QVariantMap geometry = find(name)->property("geometry").toMap();
        EXPECT_EQ(geometry.value(QStringLiteral("x")).toDouble(), d.x);
        EXPECT_EQ(geometry.value(QStringLiteral("y")).toDouble(), d.y);
    }
}

}  // namespace
