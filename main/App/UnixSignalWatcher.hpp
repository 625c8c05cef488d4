#pragma once
#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <initializer_list>

// Turns Unix signals into a Qt signal on the main thread (self-pipe: a handler may only write a byte).
class UnixSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

signals:
    void signalReceived(int signalNumber);

private:
    void readPending();
    QSocketNotifier* notifier_ = nullptr;
};
