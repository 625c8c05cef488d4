#pragma once
#include <QByteArray>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// One user setting: its key and the value it reads as when absent or stored with a wrong type.
template <typename T>
struct SettingKey {
    QString name;
    T fallback;
};

// The user's settings: a typed layer over one QSettings file (INI). Every write announces the key it changed.
// A value stored with the wrong type (a hand-edited file, an older version) reads as the key's fallback.
// Main thread only.
class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(const QString& filePath, QObject* parent = nullptr);

    // The application's settings file, made on first use (it lies beside, not inside, the configuration folder).
    static Settings& standard();

    bool value(const SettingKey<bool>& key) const;
    qint64 value(const SettingKey<qint64>& key) const;
    double value(const SettingKey<double>& key) const;
    QString value(const SettingKey<QString>& key) const;
    QStringList value(const SettingKey<QStringList>& key) const;
    QByteArray value(const SettingKey<QByteArray>& key) const;

    // The stored text when the key holds one; nothing when absent or not text.
    std::optional<QString> text(const QString& key) const;
    bool contains(const QString& key) const;

    void set(const QString& key, bool value);
    void set(const QString& key, qint64 value);
    void set(const QString& key, int value) { set(key, static_cast<qint64>(value)); }
    void set(const QString& key, double value);
    void set(const QString& key, const QString& value);
    void set(const QString& key, const QStringList& value);
    void set(const QString& key, const QByteArray& value);
    template <typename T, typename V>
    void set(const SettingKey<T>& key, const V& value) {
        set(key.name, T(value));
    }
    void remove(const QString& key);

    // Calls `onChange` (in `context`'s thread, while it lives) after every write of `key`.
    QMetaObject::Connection watch(const QString& key, QObject* context, std::function<void()> onChange);

    QString filePath() const { return settings_.fileName(); }
    // Writes pending changes to the file now (they are written soon anyway).
    void sync() { settings_.sync(); }

signals:
    void changed(const QString& key);

private:
    void store(const QString& key, const QVariant& value);
    QSettings settings_;
};
