/*
 * Drives the equipment reports window, from opening through loading to closing. show() either
 * raises the window already open or starts a new opening: it empties the list, sets a waiting
 * message and asks load_ for the listing. The answer comes back through loaded(), which turns it
 * into entries for the view or into an error message. Each opening has its own number, so an
 * answer can be matched to the opening that asked for it.
 */
#include "SupportServices/EquipmentReports.hpp"

#include <QStringList>
#include <QVariantMap>

namespace {
QString reportText(const std::string& value) { return QString::fromStdString(value); }
}  // namespace

EquipmentReports::EquipmentReports(std::function<bool()> signedIn, Load load, QObject* parent)
    : QObject(parent), signedIn_(std::move(signedIn)), load_(std::move(load)) {}

void EquipmentReports::show() {
    if (open_) {
        emit raiseRequested();
        return;
    }
    open_ = true;
    // The number goes with the request: if opening 1 is closed and opening 2 shown before the
    // first answer arrives, loaded() sees 1 against 2 and drops it.
    const int opening = ++opening_;
    reports_.clear();
    message_ = QStringLiteral("Loading…");
    emit reportsChanged();
    emit openChanged();
    // Signed out, nothing is requested, so this hint stays until the window is closed and shown
    // again.
    if (!signedIn_()) {
        message_ = QStringLiteral("Sign in to see the reports sent from your account");
        emit reportsChanged();
        return;
    }
    load_([this, opening](Listing listing) { loaded(opening, std::move(listing)); });
}

void EquipmentReports::closed() {
    // A repeated close changes nothing and emits no second signal.
    if (!open_) return;
    open_ = false;
    emit openChanged();
}

void EquipmentReports::loaded(int opening, Listing listing) {
    if (opening != opening_ || !open_) return;  // a window closed since
    if (!listing.ok()) {
        message_ = listing.error();
    } else {
        for (const Summary& report : listing.value()) {
            QStringList lines;
            for (const Summary::Device& device : report.devices) lines << line(device);
            // Appending is enough because show() emptied the list for this opening.
            reports_.append(QVariantMap{{QStringLiteral("header"), header(report)}, {QStringLiteral("lines"), lines}});
        }
        // Set even when reports were added, since the message matters only while the list is
        // empty.
        message_ = QStringLiteral("None sent yet");
    }
    emit reportsChanged();
}

QString EquipmentReports::header(const Summary& report) {
    // For example, a creation time starting "2025-03-07T18:45", kind "ride" and 3600 seconds begin
    // the header "2025-03-07 · RIDE · 60 MIN".
    return QStringList{reportText(report.created_at).left(10), reportText(report.workout_kind).toUpper(),
                       QString::number(report.workout_seconds / 60) + QStringLiteral(" MIN"), reportText(report.app_version),
                       reportText(report.os)}
        .join(QStringLiteral(" \u00b7 "));
}

QString EquipmentReports::line(const Summary::Device& device) {
    // Three states: a dash when no result was recorded, a tick when the device worked, a cross
    // when it did not.
    const QString mark = !device.worked ? QStringLiteral("\u2013") : *device.worked ? QStringLiteral("\u2713")
                                                                                     : QStringLiteral("\u2715");
    QStringList parts;
    if (!device.name.empty()) parts << reportText(device.name);
    if (device.manufacturer && !device.manufacturer->empty()) parts << reportText(*device.manufacturer);
    if (device.firmware && !device.firmware->empty()) parts << QStringLiteral("fw ") + reportText(*device.firmware);
    QStringList roles;
    for (const std::string& role : device.roles) roles << reportText(role);
    parts << roles.join(QStringLiteral(", "));
    // Zero drops are left out; 1 reads "1 drop" and 3 reads "3 drops".
    if (device.drops > 0) parts << QString::number(device.drops) + (device.drops == 1 ? QStringLiteral(" drop") : QStringLiteral(" drops"));
    if (device.note && !device.note->empty()) parts << QStringLiteral("\u201c") + reportText(*device.note) + QStringLiteral("\u201d");
    return mark + u' ' + parts.join(QStringLiteral(" \u00b7 "));
}
