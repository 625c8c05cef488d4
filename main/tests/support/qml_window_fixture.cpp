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
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

QPoint QmlWindowTest::centre(QQuickItem* target) {
    return target ? target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint() : QPoint();
}

void QmlWindowTest::click(QQuickItem* target) {
    ASSERT_TRUE(target);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(target));
    // The click's deferred answers have arrived and, while the window shows, the views have laid them out.
    ASSERT_TRUE(postedEventsProcessed());
    if (window && window->isExposed()) ASSERT_TRUE(frameDrawn(*window));
}

void QmlWindowTest::shootAtDefaultAndMinimum(const QString& name) {
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->minimumSize().isEmpty()) << "a window without a minimum size";
    const QSize standard(1280, 800);
    for (const auto& [size, suffix] : {std::pair{window->minimumSize(), QStringLiteral("-minimum")},
                                        std::pair{standard, QString()}}) {
        window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(size); }))
            << name.toStdString();
        // A frame drawn at the new size, so that the picture shows no half-resized window.
        ASSERT_TRUE(frameDrawn(*window)) << name.toStdString();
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
