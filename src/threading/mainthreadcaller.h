#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

// Runs a step on the thread of a context object (the main thread) and waits for it, like a
// blocking queued call, but can be cancelled: at shutdown the main thread cancels, a waiting
// worker returns at once and the step, if it has not started, never runs.
class MainThreadCaller
{
public:
    explicit MainThreadCaller(QObject *context)
        : m_context(context)
    {}

    // Worker side. Returns false when cancelled before the step ran.
    bool call(std::function<void()> step);
    // Main-thread side; every later call returns false at once.
    void cancel();

private:
    struct Call;

    QObject *m_context;
    std::mutex m_mutex;
    std::shared_ptr<Call> m_current;
    bool m_cancelled = false;
};
