#pragma once
// Secrets kept in memory only, for tests of views and flows that need a signed-in account but no keychain.
// Reads answer at once, or, while `holdReads` is set, only when `answerHeldReads` is called: a locked
// keychain that waits for the user's password.
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Support/Secrets.hpp"

class MemorySecrets final : public Secrets {
public:
    void read(const QString& key, ReadDone done) override {
        if (holdReads) {
            heldReads_.push_back([this, key, done] { done(values.value(key)); });
            return;
        }
        done(values.value(key));
    }
    void write(const QString& key, const QString& value, WriteDone done) override {
        values[key] = value;
        done(0);
    }
    void remove(const QString& key) override { values.remove(key); }

    void answerHeldReads() {
        holdReads = false;
        for (const auto& answer : std::exchange(heldReads_, {})) answer();
    }

    QMap<QString, std::optional<QString>> values;
    bool holdReads = false;

private:
    std::vector<std::function<void()>> heldReads_;
};
