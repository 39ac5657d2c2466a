#include "mainthreadcaller.h"

#include <condition_variable>

struct MainThreadCaller::Call
{
    enum class State { Pending, Running, Done, Cancelled };

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Pending;

    void set(State next)
    {
        {
            std::lock_guard lock(mutex);
            state = next;
        }
        changed.notify_all();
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
        std::lock_guard lock(mutex);
        if (state == State::Pending)
            state = State::Cancelled;
        changed.notify_all();
    }
    bool waitUntilSettled()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return state == State::Done || state == State::Cancelled; });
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
                ~DoneOnExit() { call.set(Call::State::Done); }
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
