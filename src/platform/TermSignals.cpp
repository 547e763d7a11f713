/*
 * Carries SIGTERM, SIGINT and SIGHUP to the window thread through a pipe. The signal handler only
 * writes one byte into it, and a socket notifier on the read end drains it and calls the handler
 * on the application's thread.
 */
#include "TermSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the window thread picks the byte up.
void onSignal(int signal)
{
    const char byte = char(signal);
    // The pipe is non-blocking, so a full pipe drops the byte instead of stalling the handler; a
    // byte already waiting still wakes the notifier.
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &byte, 1);
}
} // namespace

void onTermSignals(std::function<void()> handler)
{
    // A second call, or a failed pipe2, returns without installing anything, so only the first
    // handler is ever kept.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [handler = std::move(handler)] {
                         char bytes[16];
                         // Reads until the pipe is empty, so a burst of signals runs the handler
                         // once per wakeup.
                         while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
                         }
                         handler();
                     });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
