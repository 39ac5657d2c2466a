#include "workerwait.h"

#include <QEventLoop>
#include <QTimer>

WorkerWait::Outcome WorkerWait::exec(QEventLoop &loop, QDeadlineTimer deadline)
{
    // Connected before the flag is read: a stop that comes later is queued to this loop.
    connect(this, &WorkerWait::stopRequested, &loop, &QEventLoop::quit);
    if (isStopped())
        return kStopped;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (!deadline.isForever())
        timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    loop.exec();
    return isStopped() ? kStopped : timedOut ? kTimedOut : kDone;
}

void WorkerWait::stop()
{
    m_stopped.store(true);
    emit stopRequested(QPrivateSignal());
}
