#pragma once
#include <QString>
#include <QUrl>

class QQmlEngine;

// Makes the application's QML module ("Pedalwick": the views and the C++ types they use) known to `engine`.
// The application and the tests call it before loading any view.
void prepareQmlEngine(QQmlEngine& engine);

// The address of one of the module's files, e.g. qmlFileUrl("Main.qml").
QUrl qmlFileUrl(const QString& fileName);
