/*
 * Turns a save dialog's answer into a cleaned local path.
 */
#include "Support/SaveDialogAnswer.hpp"

#include <QDir>

std::optional<QString> chosenSavePath(const QUrl& chosen) {
    QString path;
    if (chosen.isLocalFile()) {
        path = chosen.toLocalFile();
    } else if (chosen.scheme().isEmpty() && chosen.path().startsWith(u'/')) {
        path = chosen.path();
    } else {
        return std::nullopt;
    }
    // "/home/a//tmp/x.log" has the double slash at 7, so `mid(8)` leaves "/tmp/x.log".
    const qsizetype typedInFull = path.indexOf(QStringLiteral("//"));
    if (typedInFull >= 0) path = path.mid(typedInFull + 1);
    return QDir::cleanPath(path);
}
