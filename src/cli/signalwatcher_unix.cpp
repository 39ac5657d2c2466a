#include "signalwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM};
// Written by the handler, read on the watcher's thread: the only thing a handler may safely do.
int g_pipe[2] = {-1, -1};

void setHandler(void (*handler)(int));

void forward(int signalNumber)
{
    const auto byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    // Whoever asks again means it: the next signal is not caught, even while the program waits
    // in a call that does not return (a write to a pipe no one reads).
    setHandler(SIG_DFL);
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kWatched)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SignalWatcher::SignalWatcher(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::onSignal);
    setHandler(forward);
}

SignalWatcher::~SignalWatcher()
{
    if (!m_notifier)
        return;
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
}

void SignalWatcher::onSignal()
{
    char byte = 0;
    if (::read(g_pipe[0], &byte, 1) != 1)
        return;
    emit interrupted(byte);
}
