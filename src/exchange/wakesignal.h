#pragma once

#include "replysearch.h"

#include <QByteArray>

#include <QSemaphore>

#include <cstdint>
#include <mutex>

// What the worker needs to know of the transaction it is woken for, taken on the main thread at
// the moment of the wake-up so the worker never reads state that the main thread may be changing.
struct WakeRequest
{
    uint8_t lengthIn = 0;
    ReplyOrigin origin; // also says whether the reply is awaited in Modbus
    QByteArray request; // as it went on the line: its echo is no reply
    bool echoKnown = false;

    // Refers to `request`.
    ExpectedReply expected() const
    {
        return {
            origin,
            lengthIn,
            {reinterpret_cast<const uint8_t *>(request.constData()), std::size_t(request.size())},
            echoKnown};
    }
};

// The wake/park signal between the main thread and the worker. A wake-up given while the worker
// is busy is kept (several collapse into one), never lost; parking drops a wake-up not yet taken
// and never interrupts a pass. The worker sleeps on a semaphore, which wakes it with one system
// call and lets it go on without waiting for a lock the waker held.
class WakeSignal
{
public:
    void wake(const WakeRequest &request);
    void park();
    void stop();
    // Blocks without spinning until woken (true, with the request) or stopped (false).
    bool waitForWake(WakeRequest &request);

private:
    // Released once for each wake-up that was not pending yet, and for the stop.
    QSemaphore m_woken;
    std::mutex m_mutex;
    bool m_pending = false;
    bool m_stopped = false;
    WakeRequest m_request;
};
