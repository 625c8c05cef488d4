/*
 * Builds the creator's wording as small functions that return a new QString, joining fixed pieces
 * with file names and error texts put in as given. The footer shows status lines such as opened
 * and savedTo through CreatorModel::message(), which upper-cases them, while alerts and log lines
 * keep the case written here.
 */
#pragma once
// The fixed words of the workout creator. Deleting a plan speaks as the workout popover does (PopoverTexts).
#include <QString>

namespace CreatorTexts {

inline QString ready() { return QStringLiteral("✓ READY"); }
// The space belongs to the piece, since the summary joins its parts with nothing between them: 5
// becomes "5 STEPS".
inline QString stepsSuffix() { return QStringLiteral(" STEPS"); }
inline QString summarySeparator() { return QStringLiteral("  ·  "); }
inline QString estimatePrefix() { return QStringLiteral("≈ "); }
inline QString errorPrefix() { return QStringLiteral("✕ "); }
inline QString libraryEmpty() { return QStringLiteral("NO SAVED PLANS YET"); }
inline QString opened(const QString& file) { return QStringLiteral("Opened ") + file; }
inline QString cannotRead(const QString& file) { return QStringLiteral("Cannot read ") + file; }
inline QString cannotOpen(const QString& file, const QString& error) {
    return QStringLiteral("Cannot open ") + file + QStringLiteral(": ") + error;
}
inline QString byFeel(const QString& file) {
    return QStringLiteral("Cannot edit ") + file + QStringLiteral(": the creator cannot write steps ridden by feel");
}
inline QString ftpTest(const QString& file) {
    return QStringLiteral("Cannot edit ") + file + QStringLiteral(": the creator cannot write an FTP test");
}
inline QString replaceQuestion(const QString& file) { return QStringLiteral("Replace ") + file + u'?'; }
inline QString replaceInformation() { return QStringLiteral("A plan with this name is already in your library."); }
inline QString renamed(const QString& from, const QString& to) {
    return QStringLiteral("Renamed ") + from + QStringLiteral(" to ") + to;
}
inline QString cannotRemove(const QString& path, const QString& error) {
    return QStringLiteral("Cannot remove ") + path + QStringLiteral(" after renaming: ") + error;
}
// Gets the bare file name for the status line, while saved below gets the whole path for the log.
inline QString savedTo(const QString& file) { return QStringLiteral("Saved to ") + file; }
inline QString saved(const QString& path) { return QStringLiteral("Saved ") + path; }
// Serves both uses: the log passes the full path and the alert only the file name.
inline QString cannotSave(const QString& path, const QString& error) {
    return QStringLiteral("Cannot save ") + path + QStringLiteral(": ") + error;
}

}  // namespace CreatorTexts
