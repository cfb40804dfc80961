/*
 * Carries SIGTERM and SIGINT from the signal handler into Qt's event loop as one byte, the
 * signal's number. The byte crosses a socket pair, global because the handler gets no object, to a
 * notifier that runs onReadable(). The pair stays open for a later watcher.
 */
#include "SignalWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvo::app {

namespace {
int g_fds[2] = {-1, -1};

extern "C" void onSignal(int sig) {
    const unsigned char b = static_cast<unsigned char>(sig);
    // write() is async-signal-safe; a full pipe only drops a duplicate request.
    [[maybe_unused]] auto n = ::write(g_fds[0], &b, 1);
}
} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    if (g_fds[0] < 0) {
        // On failure the handlers are not installed either.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) return;
        ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
        ::fcntl(g_fds[1], F_SETFL, O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::onReadable);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

SignalWatcher::~SignalWatcher() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

void SignalWatcher::onReadable() {
    // The socket is non-blocking, so the loop ends once it is drained.
    unsigned char b = 0;
    while (::read(g_fds[1], &b, 1) == 1) Q_EMIT terminationRequested(int(b));
}

} // namespace tarvo::app
