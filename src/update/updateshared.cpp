/*
 * Keeps the status text under its own mutex. The request state is atomic for reads but changed
 * under the wake mutex, so waitForRequest can sleep on the condition. requestStop releases every
 * kind of worker wait.
 */
#include "updateshared.h"

#include <QMutexLocker>

UpdateShared::UpdateShared(QObject *parent)
    : QObject(parent)
{}

QString UpdateShared::UpdateStatusText() const
{
    QMutexLocker lock(&m_textMutex);
    return m_statusText;
}

void UpdateShared::setUpdateStatusText(const QString &text)
{
    QMutexLocker lock(&m_textMutex);
    m_statusText = text;
}

void UpdateShared::setUpdateState(uint8_t state)
{
    // Stored under the wake mutex so that a waiting worker cannot miss the change.
    QMutexLocker lock(&m_wakeMutex);
    m_state.store(state);
    m_wake.wakeAll();
}

uint8_t UpdateShared::waitForRequest()
{
    QMutexLocker lock(&m_wakeMutex);
    const auto requested = [this] {
        const uint8_t state = m_state.load();
        return state == kCheck || state == kDownload;
    };
    // Loops because a wake can come without a request; the stop flag is tested first.
    while (!m_stop && !requested())
        m_wake.wait(&m_wakeMutex);
    // A stop wins over a pending request: with the stop flag set and the state at kCheck, kIdle is
    // returned.
    return m_stop ? uint8_t(kIdle) : m_state.load();
}

bool UpdateShared::runOnMainThread(std::function<void()> step)
{
    return m_mainThread.call(std::move(step));
}

void UpdateShared::requestStop()
{
    {
        QMutexLocker lock(&m_wakeMutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    // Done outside the wake mutex: the main-thread call and the network wait are cancelled through
    // their own objects.
    m_mainThread.cancel();
    m_networkWait.stop();
}
