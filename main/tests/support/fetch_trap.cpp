/*
 * Tells text drawn literally from text read as markup by two signs: whether a local HTTP peer was
 * asked for the image the text names, and how wide the text spreads in a screenshot. The combined
 * check waits in silence first, then measures each text, and last shows a control text that has to
 * reach the same peer. The peer's record of requests only grows here, so the silent check must
 * come before the control.
 */
#include "support/fetch_trap.hpp"

#include <gtest/gtest.h>

#include <QHash>
#include <QQmlComponent>
#include <QTest>
#include <algorithm>
#include <memory>

#include "support/find_item.hpp"

namespace {

// A picture of one transparent pixel, so that a fetch that comes completes like any image's.
QByteArray onePixelPng() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

}  // namespace

FetchTrap::FetchTrap() {
    QList<PeerAnswer> answers;
    // Each request uses up one answer; past the sixteenth the peer falls back to an empty body,
    // which is no picture.
    for (int i = 0; i < 16; ++i) answers.append({200, onePixelPng(), {{"Content-Type", "image/png"}}});
    peer_.script(answers);
}

QString FetchTrap::markup() const {
    return QStringLiteral("<b>x</b><img src=\"http://127.0.0.1:%1/\">").arg(peer_.port());
}

QString FetchTrap::fileNameMarkup() const {
    // Only a markup parser turns the character references back into slashes. The bold tag stays
    // open because closing it would take a slash.
    return QStringLiteral("<b>x<img src=\"http:&#47;&#47;127.0.0.1:%1&#47;\">").arg(peer_.port());
}

bool FetchTrap::nothingFetched() {
    // An absence has no event to wait for, so the full time is spent each time.
    QTest::qWait(waitMs);
    return peer_.requests().isEmpty();
}

bool FetchTrap::automaticTextFetches(QQmlEngine& engine, QQuickWindow& window) {
    const qsizetype before = peer_.requests().size();
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { y: 2; color: \"white\" }", QUrl(QStringLiteral("qrc:/fetch_trap.qml")));
    // The same markup with an address of its own, so that no picture the view fetched comes from a cache.
    QString control = markup();
    control.replace(QStringLiteral("/\">"), QStringLiteral("/control\">"));
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{"text", control}}));
    auto* text = qobject_cast<QQuickItem*>(made.get());
    if (!text) return false;
    text->setParentItem(window.contentItem());
    text->setZ(1000);
    const bool fetched = QTest::qWaitFor([&] { return peer_.requests().size() > before; }, waitMs);
    // The picture comes back before the text goes, so the fetch ends as it would in a view.
    QTest::qWait(300);
    return fetched;
}

void FetchTrap::expectShownAsPlainText(QQmlEngine& engine, QQuickWindow& window, const QImage& shot,
                                       const QList<QQuickItem*>& texts, int minWidth) {
    EXPECT_TRUE(nothingFetched()) << "a view fetched the image its text names";
    EXPECT_FALSE(texts.isEmpty());
    for (const QQuickItem* text : texts) {
        EXPECT_TRUE(text);
        EXPECT_GT(drawnWidth(shot, sceneRect(text)), minWidth) << (text ? text->objectName().toStdString() : "");
    }
    EXPECT_TRUE(automaticTextFetches(engine, window)) << "a Text of automatic format fetches the image";
}

int drawnWidth(const QImage& shot, QRect area) {
    area = area.intersected(shot.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y)];
    }
    if (counts.isEmpty()) return 0;
    // Takes the background to be the colour with the most pixels, so the area must show more
    // background than any one text colour.
    const QRgb common = std::max_element(counts.constKeyValueBegin(), counts.constKeyValueEnd(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    const auto unlike = [common](QRgb p) {
        return std::max({std::abs(qRed(p) - qRed(common)), std::abs(qGreen(p) - qGreen(common)),
                         std::abs(qBlue(p) - qBlue(common))}) > 40;
    };
    // Starts as an empty span: for columns 10 to 19, left is 20 and right is 9, which yields 0 if
    // no pixel differs. With differing pixels at columns 12 and 17 the result is 17 - 12 + 1 = 6.
    int left = area.right() + 1, right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!unlike(shot.pixel(x, y))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right >= left ? right - left + 1 : 0;
}
