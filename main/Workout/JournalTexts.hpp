#pragma once
// What the rider is told about keeping workouts on disk, in one place for the views and the tests.
#include <QString>
#include <QStringList>

#include "recording/workout_mode.hpp"

namespace JournalTexts {

// "This ride is not being saved: Read-only file system".
QString notSaved(recording::WorkoutMode mode, const QString& reason);
// "A finished workout's journal cannot be removed: Not a directory".
QString notRemoved(const QString& reason);
// "A workout journal could not be read: <file name>"; more than one: "Workout journals could not be read: a, b".
QString unreadable(const QStringList& fileNames);

}  // namespace JournalTexts
