#pragma once
// What the screen shows, saved as a PNG for a person to look at: in PEDALWICK_SHOT_DIR, or in window-shots/ in
// the working folder.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

inline void saveScreenShot(const QString& name) {
    QString dir = qEnvironmentVariable("PEDALWICK_SHOT_DIR");
    if (dir.isEmpty()) dir = QStringLiteral("window-shots");
    QDir().mkpath(dir);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name);
}
