/*
 * Runs keychain requests one at a time. Each public call wraps its work in a closure and gives it
 * to enqueue, which starts it at once when nothing runs or leaves it in queue_. The closure starts
 * a QtKeychain job and gets a `next` callback, and the job's finished handler must call `next`
 * exactly once, since that alone starts the following request.
 */
#include "Support/Secrets.hpp"

#include <QStringDecoder>
#include <qt6keychain/keychain.h>

namespace {

template <typename JobType>
JobType* makeJob(const QString& service, const QString& key) {
    // The job deletes itself after finishing, so the handlers may still read it but must not keep
    // or delete it.
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

std::optional<QString> utf8Text(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // later call: the lone byte 0xC3 gives nullopt.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError can only be asked after it.
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

KeychainSecrets::KeychainSecrets(QString service, QObject* parent) : QObject(parent), service_(std::move(service)) {}

void KeychainSecrets::read(const QString& key, ReadDone done) {
    enqueue([this, key, done = std::move(done)](std::function<void()> next) {
        auto* job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
        // With `this` as the context, destroying this object drops the connection, and `done` is
        // then not called.
        connect(job, &QKeychain::Job::finished, this, [job, done, next] {
            std::optional<QString> secret;
            if (job->error() == QKeychain::NoError) secret = utf8Text(job->binaryData());
            next();
            if (done) done(std::move(secret));
        });
        job->start();
    });
}

void KeychainSecrets::write(const QString& key, const QString& value, WriteDone done) {
    enqueue([this, key, value, done = std::move(done)](std::function<void()> next) {
        auto* job = makeJob<QKeychain::WritePasswordJob>(service_, key);
        job->setBinaryData(value.toUtf8());
        connect(job, &QKeychain::Job::finished, this, [job, done, next] {
            // running_ is still true here, so a request made inside `done` is queued and started
            // by next() at its turn.
            if (done) done(static_cast<int>(job->error()));
            next();
        });
        job->start();
    });
}

void KeychainSecrets::remove(const QString& key) {
    enqueue([this, key](std::function<void()> next) {
        auto* job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
        // The job's error is not looked at, so a failed removal still lets the queue go on.
        connect(job, &QKeychain::Job::finished, this, [next] { next(); });
        job->start();
    });
}

void KeychainSecrets::enqueue(std::function<void(std::function<void()> next)> job) {
    queue_.push_back(std::move(job));
    if (!running_) startNext();
}

void KeychainSecrets::startNext() {
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    // The closure is moved out before the pop because it must outlive its place in the queue while
    // it runs.
    auto job = std::move(queue_.front());
    queue_.pop_front();
    job([this] { startNext(); });
}
