#pragma once

#include "mainthreadcaller.h"
#include "replypass.h"
#include "wakesignal.h"

#include <QThread>

// The exchange worker: parked between transactions, it runs one pass per wake-up and hands every
// step that touches the window or the shared state to the main thread, waiting for each.
class Th1 : public QThread
{
public:
    using Step = PassStep;

    // `mainContext` lives on the main thread; `runStep` is called there for each step.
    Th1(ReceiveQueue &queue, ReplyBuffer &reply, std::function<void(const Step &)> runStep,
        QObject *mainContext);
    ~Th1() override;

    void wake(const WakeRequest &request) { m_signal.wake(request); }
    void park() { m_signal.park(); }
    // Ends the worker and joins it, also while it waits for a step (main thread).
    void finish();

protected:
    void run() override { Execute(); }

private:
    void Execute();

    WakeSignal m_signal;
    MainThreadCaller m_caller;
    std::function<void(const Step &)> m_runStep;
    ReplyPass m_pass;
};
