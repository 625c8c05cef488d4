#pragma once
// The fixture of the views' tests: a window made from QML text on the test display, with the application's QML
// module loaded and any QML or Qt warning failing the test. Items are found by object name and clicked as a
// user clicks them; with PEDALWICK_SHOT_DIR set, `shoot` saves what the window shows there as a PNG.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QQmlComponent>
#include <QImage>
#include <QPoint>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "support/qml_warnings.hpp"

class QmlWindowTest : public ::testing::Test {
protected:
    QmlWindowTest();
    // Closes the window, then fails on any warning seen since the engine was made.
    void TearDown() override;

    // Shows the window that the QML document `qml` makes with these initial properties, once it is on screen.
    // The address places the document in the module's folder, so the module's views need no import path.
    void showDocument(const QByteArray& qml, const QVariantMap& properties = {},
                      const QUrl& url = QUrl(QStringLiteral("qrc:/Pedalwick/test.qml")));
    // Shows the window that the module's file `fileName` (such as "Main.qml") makes with these initial properties.
    void showModuleFile(const QString& fileName, const QVariantMap& properties = {});
    // Shows `content` in a window of `width` by `height` (id `root`) on the theme's background.
    void show(const QByteArray& content, int width = 1000, int height = 600, const QVariantMap& properties = {});

    // The item named `name` under the window's content; a failure of the test when there is none.
    QQuickItem* item(const QString& name);
    // The middle of `target`, in the window's coordinates.
    static QPoint centre(QQuickItem* target);
    // A left click in the middle of `target`; returns once the views have answered it.
    void click(QQuickItem* target);
    // Resizes the window and returns once its content has that size and a frame has been drawn at it.
    void resizeTo(QSize size);
    // What the window shows; saved as `name`.png to PEDALWICK_SHOT_DIR when that is set.
    QImage shoot(const QString& name);
    // The same, once a picture of the window satisfies `shows` (a change may reach the screen a frame or more
    // later), else as it stands when `timeoutMs` have passed, with a failure.
    QImage shootOnce(const QString& name, const std::function<bool(const QImage&)>& shows, int timeoutMs = 5'000);
    // The same at the default size (1280 by 800) and, as `name`-minimum, at the window's minimum size; the window
    // is left at the default size.
    void shootAtDefaultAndMinimum(const QString& name);

    QQmlEngine engine;
    QmlWarnings warnings{engine};
    std::unique_ptr<QQuickWindow> window;

private:
    void showFrom(QQmlComponent& component, const QVariantMap& properties);
};
