/*
 * Hands wake-ups to the worker through a pending flag and request kept under the mutex, and a
 * semaphore released outside it.
 */
#include "wakesignal.h"

#include <utility>

void WakeSignal::wake(const WakeRequest &request)
{
    bool wasPending = false;
    {
        std::lock_guard lock(m_mutex);
        // Only a wake-up that finds none pending releases the semaphore; later ones just replace
        // the request, so the worker takes the latest.
        wasPending = std::exchange(m_pending, true);
        m_request = request;
    }
    if (!wasPending)
        m_woken.release();
}

void WakeSignal::park()
{
    // A release already given stays: the worker takes it, finds nothing pending and sleeps again.
    std::lock_guard lock(m_mutex);
    m_pending = false;
}

void WakeSignal::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    // Released so that a worker asleep in acquire wakes and sees the stop.
    m_woken.release();
}

bool WakeSignal::waitForWake(WakeRequest &request)
{
    for (;;) {
        m_woken.acquire();
        std::lock_guard lock(m_mutex);
        // Stop is checked before the pending flag, so once stopped a pending wake-up is never
        // taken.
        if (m_stopped)
            return false;
        if (std::exchange(m_pending, false)) {
            request = m_request;
            return true;
        }
    }
}
