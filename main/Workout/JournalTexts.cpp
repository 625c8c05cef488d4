/*
 * Builds the sentences about journal trouble.
 */
#include "Workout/JournalTexts.hpp"

#include "Workout/ModeWord.hpp"

QString JournalTexts::notSaved(recording::WorkoutMode mode, const QString& reason) {
    // Both places are filled in one call, so a "%1" inside the reason is not replaced.
    return QStringLiteral("This %1 is not being saved: %2").arg(modeWord(mode), reason);
}

QString JournalTexts::notRemoved(const QString& reason) {
    return QStringLiteral("A finished workout's journal cannot be removed: ") + reason;
}

QString JournalTexts::unreadable(const QStringList& fileNames) {
    // An empty list would take the plural form with nothing after the colon.
    if (fileNames.size() == 1) return QStringLiteral("A workout journal could not be read: ") + fileNames.front();
    return QStringLiteral("Workout journals could not be read: ") + fileNames.join(QStringLiteral(", "));
}
