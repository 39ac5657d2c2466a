#include "updateshared.h"

#include <QMutexLocker>

#include <memory>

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
    const bool requested = waitUntil([this] {
        const uint8_t state = m_state.load();
        return state == kCheck || state == kDownload;
    });
    return requested ? m_state.load() : uint8_t(kIdle);
}

bool UpdateShared::runOnMainThread(const std::function<void()> &step)
{
    if (isStopRequested())
        return false;
    auto done = std::make_shared<bool>(false); // guarded by m_wakeMutex
    QMetaObject::invokeMethod(
        this,
        [this, step, done] {
            step();
            QMutexLocker lock(&m_wakeMutex);
            *done = true;
            m_wake.wakeAll();
        },
        Qt::QueuedConnection);
    return waitUntil([done] { return *done; });
}

bool UpdateShared::isStopRequested() const
{
    QMutexLocker lock(&m_wakeMutex);
    return m_stop;
}

void UpdateShared::requestStop()
{
    {
        QMutexLocker lock(&m_wakeMutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    emit stopRequested();
}

bool UpdateShared::waitUntil(const std::function<bool()> &ready)
{
    QMutexLocker lock(&m_wakeMutex);
    while (!m_stop && !ready())
        m_wake.wait(&m_wakeMutex);
    return !m_stop;
}
