#pragma once
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

// Where the application keeps secrets (the account's refresh token): the system keychain. Main thread only.
class Secrets {
public:
    // 0 when the write succeeded, otherwise the store's error number.
    using WriteDone = std::function<void(int error)>;
    // The secret read: none when there is none, it is not UTF-8 text, or the store cannot be read.
    using ReadDone = std::function<void(std::optional<QString> secret)>;

    virtual ~Secrets() = default;
    // Reads the secret stored under `key` after the writes and removals asked before, without waiting for the
    // store (a locked keyring may first ask the user for its password): `done` gets it later, or at once.
    virtual void read(const QString& key, ReadDone done) = 0;
    // Replaces the secret under `key`. Writes and removals reach the store in the order they are asked.
    virtual void write(const QString& key, const QString& value, WriteDone done) = 0;
    // Removes the secret under `key`; a missing one is no error.
    virtual void remove(const QString& key) = 0;
};

// The Secret Service (or the platform's keychain) through QtKeychain, items named by `service` and the key.
// QtKeychain's plain-text fallback is never used: without a keychain, reads give none and writes fail.
class KeychainSecrets final : public QObject, public Secrets {
public:
    explicit KeychainSecrets(QString service, QObject* parent = nullptr);

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done) override;
    void remove(const QString& key) override;

private:
    // One job at a time, in order: a removal can never overtake the write after it.
    void enqueue(std::function<void(std::function<void()> next)> job);
    void startNext();

    const QString service_;
    std::deque<std::function<void(std::function<void()> next)>> queue_;
    bool running_ = false;
};
