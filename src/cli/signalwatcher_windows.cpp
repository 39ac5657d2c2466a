#include "signalwatcher.h"

#include <QMutex>

#include <csignal>
#include <windows.h>

namespace {

// The watcher the console's events go to; the handler runs on a thread the system makes.
QMutex g_lock;
SignalWatcher *g_watcher = nullptr;
// Set once the watcher is gone: the orderly end is over.
HANDLE g_watcherGone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

bool endsTheProcess(DWORD event)
{
    return event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    {
        const QMutexLocker locker(&g_lock);
        if (!g_watcher)
            return FALSE;
        // Whoever asks again means it: the next event gets the system's own handling.
        ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
        SignalWatcher *watcher = g_watcher;
        const int signalNumber = endsTheProcess(event) ? SIGTERM : SIGINT;
        QMetaObject::invokeMethod(
            watcher, [watcher, signalNumber] { emit watcher->interrupted(signalNumber); },
            Qt::QueuedConnection);
    }
    // A closed console, a log-off or a shutdown ends the process as soon as this returns: the
    // orderly end gets the few seconds the system allows before it ends the process anyway.
    if (endsTheProcess(event))
        ::WaitForSingleObject(g_watcherGone, INFINITE);
    return TRUE;
}

} // namespace

SignalWatcher::SignalWatcher(QObject *parent)
    : QObject(parent)
{
    const QMutexLocker locker(&g_lock);
    g_watcher = this;
    ::ResetEvent(g_watcherGone);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

SignalWatcher::~SignalWatcher()
{
    const QMutexLocker locker(&g_lock);
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_watcher = nullptr;
    ::SetEvent(g_watcherGone);
}
