#pragma once
// Collects every warning a QML engine reports, and every Qt warning printed meanwhile, so a test can fail on
// any of them.
#include <QQmlEngine>
#include <QQmlError>
#include <QStringList>

class QmlWarnings {
public:
    explicit QmlWarnings(QQmlEngine& engine);
    ~QmlWarnings();
    QmlWarnings(const QmlWarnings&) = delete;
    QmlWarnings& operator=(const QmlWarnings&) = delete;

    const QStringList& all() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};
