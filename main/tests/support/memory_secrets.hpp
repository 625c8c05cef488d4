#pragma once
// Secrets kept in memory only, for tests of views and flows that need a signed-in account but no keychain.
#include <QMap>
#include <QString>
#include <optional>

#include "Support/Secrets.hpp"

class MemorySecrets final : public Secrets {
public:
    void read(const QString& key, ReadDone done) override { done(values.value(key)); }
    void write(const QString& key, const QString& value, WriteDone done) override {
        values[key] = value;
        done(0);
    }
    void remove(const QString& key) override { values.remove(key); }
    QMap<QString, std::optional<QString>> values;
};
