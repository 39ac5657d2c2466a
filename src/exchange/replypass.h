#pragma once

#include "frames.h"
#include "wakesignal.h"

#include <functional>

// The receive queue as the worker sees it: both calls may be made from the worker's thread.
class ReceiveQueue
{
public:
    virtual ~ReceiveQueue() = default;
    virtual int InBufCount() const = 0;
    virtual int Read(uint8_t *buffer, int count) = 0;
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
    // A reply that is not this request's answer: from another unit or function, or an exception
    // reply whose CRC fails. Nothing of it is decoded.
    virtual void badReply() = 0;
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
    void (PassSteps::*run)() = nullptr;
    int replyLength = 0;
};

// One pass of the exchange worker: takes the reply from the queue into the reply buffer, checks
// its length, its origin (and in Modbus mode its own CRC), and has the matching steps run.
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
    bool readInto(int count);
    void completeReply(const WakeRequest &request);
    void fiveBytes(const WakeRequest &request);

    ReceiveQueue &m_queue;
    ReplyBuffer &m_reply;
    StepRunner m_runStep;
};
