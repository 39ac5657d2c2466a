/*
 * Runs the exchange worker: each wake-up runs one reply pass, whose steps go through the caller to
 * the main thread and run there through runStep.
 */
#include "th1.h"

Th1::Th1(ReceiveQueue &queue, ReplyBuffer &reply, std::function<void(const Step &)> runStep,
         QObject *mainContext)
    : m_caller(mainContext)
    , m_runStep(std::move(runStep))
    , m_pass(queue, reply,
             [this](const Step &step) { return m_caller.call([this, step] { m_runStep(step); }); })
{
    setObjectName(QStringLiteral("Th1"));
}

Th1::~Th1()
{
    finish();
}

void Th1::finish()
{
    // Cancelling first frees a worker that waits on a step, so that wait can return.
    m_caller.cancel();
    m_signal.stop();
    wait();
}

void Th1::Execute()
{
    WakeRequest request;
    while (m_signal.waitForWake(request))
        m_pass.run(request);
}
