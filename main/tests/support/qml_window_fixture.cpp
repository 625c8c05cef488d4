/*
 * Loads QML into a real window, drives it with clicks and resizes, takes pictures of it, and fails
 * the test on warnings still held at the end. The ways to show a document all end in showFrom,
 * which hands the window to the fixture; the later steps work on that window and need it shown
 * first. Clicks and resizes wait for the views to answer, so a picture taken next shows their
 * outcome.
 */
#include "support/qml_window_fixture.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "Window/QmlModule.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"

QmlWindowTest::QmlWindowTest() { prepareQmlEngine(engine); }

void QmlWindowTest::TearDown() {
    window.reset();
    // What the window's going set off (objects deleted later, their last warnings) has happened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(postedEventsProcessed());
    EXPECT_EQ(warnings.all(), QStringList());
}

void QmlWindowTest::showDocument(const QByteArray& qml, const QVariantMap& properties, const QUrl& url) {
    QQmlComponent component(&engine);
    component.setData(qml, url);
    showFrom(component, properties);
}

void QmlWindowTest::showModuleFile(const QString& fileName, const QVariantMap& properties) {
    QQmlComponent component(&engine, qmlFileUrl(fileName));
    showFrom(component, properties);
}

void QmlWindowTest::showFrom(QQmlComponent& component, const QVariantMap& properties) {
    std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
    // When the root object is no window the cast gives null, `made` keeps and destroys the object,
    // and the assertion below returns. Otherwise both pointers own the window until the release,
    // so nothing may return in between.
    window.reset(qobject_cast<QQuickWindow*>(made.get()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    (void)made.release();  // `window` holds it now
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void QmlWindowTest::show(const QByteArray& content, int width, int height, const QVariantMap& properties) {
    showDocument("import QtQuick\nimport Pedalwick\nWindow { id: root; width: " + QByteArray::number(width) +
                     "; height: " + QByteArray::number(height) + "; visible: true; color: Theme.voidColor\n" +
                     content + "\n}",
                 properties);
}

QQuickItem* QmlWindowTest::item(const QString& name) {
    QQuickItem* found = window ? findItem(window->contentItem(), name) : nullptr;
    // Records a failure but goes on, so callers can get null.
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

QPoint QmlWindowTest::centre(QQuickItem* target) {
    return target ? target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint() : QPoint();
}

void QmlWindowTest::click(QQuickItem* target) {
    ASSERT_TRUE(target);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(target));
    ASSERT_TRUE(viewsAnswered(window.get()));
}

void QmlWindowTest::resizeTo(QSize size) {
    ASSERT_TRUE(window);
    window->resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(size); }))
        << size.width() << 'x' << size.height();
    // A frame drawn at the new size, so that what is read or shot next shows no half-resized window.
    ASSERT_TRUE(frameDrawn(*window)) << size.width() << 'x' << size.height();
}

void QmlWindowTest::shootAtDefaultAndMinimum(const QString& name) {
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->minimumSize().isEmpty()) << "a window without a minimum size";
    // The standard size comes last in the loop, so the window is left at 1280 by 800.
    const QSize standard(1280, 800);
    for (const auto& [size, suffix] : {std::pair{window->minimumSize(), QStringLiteral("-minimum")},
                                        std::pair{standard, QString()}}) {
        SCOPED_TRACE(name.toStdString());
        // A fatal assertion only returns from the function it stands in; this wrapper also ends
        // the loop, so no picture is taken at a wrong size.
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        shoot(name + suffix);
    }
}

QImage QmlWindowTest::shoot(const QString& name) {
    const QImage shot = window ? window->grabWindow() : QImage();
    EXPECT_FALSE(shot.isNull()) << name.toStdString();
    const QString folder = qEnvironmentVariable("PEDALWICK_SHOT_DIR");
    if (!folder.isEmpty() && !shot.isNull()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    }
    return shot;
}

QImage QmlWindowTest::shootOnce(const QString& name, const std::function<bool(const QImage&)>& shows, int timeoutMs) {
    // Each try grabs a new picture. A timeout is recorded without stopping, so the shot below is
    // still taken and shows what was there instead.
    EXPECT_TRUE(window && QTest::qWaitFor([&] { return shows(window->grabWindow()); }, timeoutMs))
        << name.toStdString() << ": not shown within " << timeoutMs << " ms";
    return shoot(name);
}
