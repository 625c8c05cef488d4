/*
 * Puts typed reads and announced writes over one QSettings object. Each reader fetches a QVariant,
 * looks at its actual type and converts only the forms it names; everything else gives the key's
 * fallback, so a reader never reports an error. The setters and remove change settings_ first and
 * then emit changed, which watch filters down to one key. The typed form matters because a value
 * set in this session can come back with its own type, while one loaded from the file is often
 * text.
 */
#include "Support/Settings.hpp"

#include <QLocale>
#include <cmath>

#include "Support/AppPaths.hpp"

// The INI format keeps no types for plain values: numbers and Booleans come back as text. Each reader accepts
// the typed value and the text form the INI file gives it, and nothing else.

Settings::Settings(const QString& filePath, QObject* parent)
    : QObject(parent), settings_(filePath, QSettings::IniFormat) {}

Settings& Settings::standard() {
    // Built at the first call and kept until the program exits, so the reference stays valid for
    // all callers.
    static Settings settings(AppPaths::settingsFile());
    return settings;
}

bool Settings::value(const SettingKey<bool>& key) const {
    const QVariant stored = settings_.value(key.name);
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        // The match is exact: "TRUE", "1" and an empty text all give the fallback.
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return key.fallback;
}

qint64 Settings::value(const SettingKey<qint64>& key) const {
    const QVariant stored = settings_.value(key.name);
    switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            return stored.toLongLong();
        case QMetaType::QString: {
            bool ok = false;
            // The whole text must be a whole number in range: "250" gives 250, while "2.5" and ""
            // give the fallback.
            const qint64 number = stored.toString().toLongLong(&ok);
            return ok ? number : key.fallback;
        }
        default:
            return key.fallback;
    }
}

double Settings::value(const SettingKey<double>& key) const {
    const QVariant stored = settings_.value(key.name);
    double number = key.fallback;
    bool ok = false;
    switch (stored.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            number = stored.toDouble(&ok);
            break;
        case QMetaType::QString:
            // The C locale keeps the decimal point independent of the user's language, so "2.5"
            // reads as 2.5 everywhere.
            number = QLocale::c().toDouble(stored.toString(), &ok);
            break;
        default:
            break;
    }
    // ok stays false for a type not handled above. The finite test is needed because texts such as
    // "inf" and "nan" convert successfully.
    return ok && std::isfinite(number) ? number : key.fallback;
}

// An unquoted comma in the INI file makes QSettings return a list, which is not text and so gives
// the fallback here.
QString Settings::value(const SettingKey<QString>& key) const { return text(key.name).value_or(key.fallback); }

QStringList Settings::value(const SettingKey<QStringList>& key) const {
    const QVariant stored = settings_.value(key.name);
    if (stored.typeId() == QMetaType::QStringList) return stored.toStringList();
    // The INI file writes a list of one text as that text, and an empty list as an empty value.
    if (stored.typeId() == QMetaType::QString) {
        const QString single = stored.toString();
        return single.isEmpty() ? QStringList() : QStringList{single};
    }
    return key.fallback;
}

QByteArray Settings::value(const SettingKey<QByteArray>& key) const {
    const QVariant stored = settings_.value(key.name);
    // No text form is accepted, because QSettings marks byte arrays in the INI file and restores
    // them with their type.
    if (stored.typeId() == QMetaType::QByteArray) return stored.toByteArray();
    return key.fallback;
}

std::optional<QString> Settings::text(const QString& key) const {
    const QVariant stored = settings_.value(key);
    if (stored.typeId() == QMetaType::QString) return stored.toString();
    return std::nullopt;
}

// True for a stored value of any type, so a key can be contained and still read as its fallback.
bool Settings::contains(const QString& key) const { return settings_.contains(key); }

void Settings::set(const QString& key, bool value) { store(key, value); }
void Settings::set(const QString& key, qint64 value) { store(key, value); }
void Settings::set(const QString& key, double value) { store(key, value); }
void Settings::set(const QString& key, const QString& value) { store(key, value); }
void Settings::set(const QString& key, const QStringList& value) { store(key, value); }
void Settings::set(const QString& key, const QByteArray& value) { store(key, value); }

void Settings::store(const QString& key, const QVariant& value) {
    // The value is stored before the signal, so a watcher that reads the key at once sees the new
    // one. Setting an equal value is announced too.
    settings_.setValue(key, value);
    emit changed(key);
}

void Settings::remove(const QString& key) {
    settings_.remove(key);
    // Announced even when the key was absent; watchers that read it afterwards get the fallback.
    emit changed(key);
}

QMetaObject::Connection Settings::watch(const QString& key, QObject* context, std::function<void()> onChange) {
    // Each watcher is called for every key's signal and compares names itself. The returned
    // connection lets the caller stop watching before `context` is destroyed.
    return connect(this, &Settings::changed, context, [key, onChange = std::move(onChange)](const QString& changedKey) {
        if (changedKey == key) onChange();
    });
}
