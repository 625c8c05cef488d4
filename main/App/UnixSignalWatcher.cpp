/*
 * Passes Unix signals to the Qt event loop through a socket pair: the handler writes the signal's
 * number as one byte to one end, and a notifier on the other end has it read and emitted as a Qt
 * signal.
 */
#include "App/UnixSignalWatcher.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
}  // namespace

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UnixSignalWatcher::readPending);
    // Handlers go in only once the pair and its notifier exist; if the pair cannot be made, the
    // signals keep their earlier handling.
    for (int number : signalNumbers) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

UnixSignalWatcher::~UnixSignalWatcher() {
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void UnixSignalWatcher::readPending() {
    unsigned char byte = 0;
    // One byte is taken per activation; further bytes keep the socket readable, so the notifier
    // fires again.
    if (::read(signalPipe[1], &byte, 1) == 1) emit signalReceived(byte);
}
