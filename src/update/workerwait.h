#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <atomic>

class QEventLoop;

// The update worker's waits for the network, which the owner must be able to cut short from the
// main thread: at close the process is not to wait for a host that does not answer. Each wait
// runs a local event loop on the worker until something in it quits the loop, the deadline
// passes or stop() is called.
class WorkerWait : public QObject
{
    Q_OBJECT

public:
    enum Outcome { kDone, kTimedOut, kStopped };

    // Runs loop on the calling thread. Whatever the caller connected to loop's quit() ends the
    // wait as kDone.
    Outcome exec(QEventLoop &loop, QDeadlineTimer deadline = QDeadlineTimer::Forever);

    // Any thread: ends the running wait and makes every later one return kStopped at once.
    void stop();
    bool isStopped() const { return m_stopped.load(); }

signals:
    void stopRequested(QPrivateSignal);

private:
    std::atomic<bool> m_stopped{false};
};
