/*
 * Joins the distribution's name and the kernel into one text, dropping whichever part is missing.
 */
#include "Support/PlatformText.hpp"

#include <QSysInfo>

QString platformText(const QString& prettyName, const QString& kernelType, const QString& kernelVersion) {
    QString kernelName = kernelType;
    // "linux" becomes "Linux"; the check keeps the index off an empty string.
    if (!kernelName.isEmpty()) kernelName[0] = kernelName[0].toUpper();
    // Trimming removes the joining blank when either part is empty.
    const QString kernel = (kernelName + u' ' + kernelVersion).trimmed();
    const QString name = prettyName.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1String("Unknown"))) return kernel;
    if (kernel.isEmpty()) return name;
    return name + QStringLiteral(", ") + kernel;
}

QString platformText() {
    return platformText(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}
