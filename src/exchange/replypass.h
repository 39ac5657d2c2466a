#pragma once

#include "frames.h"
#include "replysearch.h"
#include "wakesignal.h"

#include <QByteArray>

#include <functional>

// The receive queue as the worker sees it: both calls may be made from the worker's thread.
class ReceiveQueue
{
public:
    virtual ~ReceiveQueue() = default;
    virtual int InBufCount() const = 0;
    virtual int Read(uint8_t *buffer, int count) = 0;
    // The first `count` bytes waiting (fewer when fewer wait), left in the queue.
    virtual QByteArray peek(int count) const = 0;
};

// The steps a pass hands to the main thread.
class PassSteps
{
public:
    virtual ~PassSteps() = default;
    virtual void decmb() = 0;      // convert a Modbus reply with a good CRC to the native layout
    virtual void Update() = 0;     // judge a complete reply
    virtual void MBer() = 0;       // a Modbus exception reply
    virtual void shortReply() = 0; // five bytes that are no exception reply
    // An exception reply whose CRC fails. Nothing of it is decoded.
    virtual void badReply() = 0;
    // A reply with a good CRC from another unit, or of another function: not this request's
    // answer. Nothing of it is decoded.
    virtual void foreignReply() = 0;
    virtual void noReply() = 0; // no usable reply: fallback, repeat or error box by state

    // Both in one hand-over to the main thread: the conversion is always followed by Update.
    void decmbThenUpdate()
    {
        decmb();
        Update();
    }
};

// A step the pass hands to the main thread, with the number of reply bytes it read for it.
struct PassStep
{
    using Run = void (PassSteps::*)();

    Run run = nullptr;
    int replyLength = 0;
    QByteArray skipped;  // received in front of the reply: an echo, noise, another unit's frame
    bool echoed = false; // the request came back before its reply
};

// Where the answer to `request` is among the bytes waiting in `queue`.
ReplySearch findReply(const ReceiveQueue &queue, const WakeRequest &request);

// One pass of the exchange worker: finds the reply among the bytes received, skips what came in
// front of it, takes it from the queue into the reply buffer, checks its origin (and in Modbus
// mode its own CRC), and has the matching steps run.
// `runStep` runs a step on the main thread and returns false when the program is ending.
class ReplyPass
{
public:
    using StepRunner = std::function<bool(const PassStep &)>;

    ReplyPass(ReceiveQueue &queue, ReplyBuffer &reply, StepRunner runStep)
        : m_queue(queue)
        , m_reply(reply)
        , m_runStep(std::move(runStep))
    {}

    void run(const WakeRequest &request);

private:
    // Nothing found to take: the request's time-out has come.
    void noAnswer(const WakeRequest &request, const QByteArray &waiting);
    // Reads the bytes in front of `frame` into the step and `frame` into the reply buffer; false
    // when a request sent meanwhile has purged the queue.
    bool take(const FrameSpan &frame, PassStep &step);
    static PassStep::Run stepFor(const ReplySearch &found, const WakeRequest &request,
                                 const uint8_t *frame);

    ReceiveQueue &m_queue;
    ReplyBuffer &m_reply;
    StepRunner m_runStep;
};
