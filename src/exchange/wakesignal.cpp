#include "wakesignal.h"

void WakeSignal::wake(const WakeRequest &request)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = true;
        m_request = request;
    }
    m_changed.notify_one();
}

void WakeSignal::park()
{
    std::lock_guard lock(m_mutex);
    m_pending = false;
}

void WakeSignal::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_one();
}

bool WakeSignal::waitForWake(WakeRequest &request)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending || m_stopped; });
    if (m_stopped)
        return false;
    m_pending = false;
    request = m_request;
    return true;
}
