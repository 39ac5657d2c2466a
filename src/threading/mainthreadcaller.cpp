#include "mainthreadcaller.h"

#include <QSemaphore>

struct MainThreadCaller::Call
{
    enum class State { Pending, Running, Done, Cancelled };

    std::mutex mutex;
    State state = State::Pending;
    // Released once, when the call is done or cancelled: the worker waits on it without a lock
    // to take back when it wakes.
    QSemaphore settled;

    void finish()
    {
        {
            std::lock_guard lock(mutex);
            state = State::Done;
        }
        settled.release();
    }
    // Main thread: takes the call unless it was cancelled meanwhile.
    bool claim()
    {
        std::lock_guard lock(mutex);
        if (state != State::Pending)
            return false;
        state = State::Running;
        return true;
    }
    // Cancels a call that has not started; a running one is left to finish.
    void cancel()
    {
        {
            std::lock_guard lock(mutex);
            if (state != State::Pending)
                return;
            state = State::Cancelled;
        }
        settled.release();
    }
    bool waitUntilSettled()
    {
        settled.acquire();
        std::lock_guard lock(mutex);
        return state == State::Done;
    }
};

bool MainThreadCaller::call(std::function<void()> step)
{
    auto call = std::make_shared<Call>();
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return false;
        m_current = call;
    }
    QMetaObject::invokeMethod(
        m_context,
        [call, step = std::move(step)] {
            if (!call->claim())
                return;
            // The worker must never be left waiting, even if the step throws.
            struct DoneOnExit
            {
                Call &call;
                ~DoneOnExit() { call.finish(); }
            } done{*call};
            step();
        },
        Qt::QueuedConnection);
    return call->waitUntilSettled();
}

void MainThreadCaller::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_current)
        m_current->cancel();
}
