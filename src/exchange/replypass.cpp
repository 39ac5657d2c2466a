#include "replypass.h"

#include "modbus.h"

namespace {

std::span<const uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

ReplySearch findReply(const ReceiveQueue &queue, const WakeRequest &request)
{
    return ReplySearch::in(bytesOf(queue.peek(queue.InBufCount())), request.expected());
}

void ReplyPass::run(const WakeRequest &request)
{
    const QByteArray waiting = m_queue.peek(m_queue.InBufCount());
    const ReplySearch found = ReplySearch::in(bytesOf(waiting), request.expected());
    const FrameSpan frame = found.best();
    if (!frame.found()) {
        noAnswer(request, waiting);
        return;
    }
    PassStep step;
    step.echoed = found.echoed;
    if (!take(frame, step)) {
        // A request sent meanwhile purged the queue; then there is no reply to judge.
        m_runStep({.run = &PassSteps::noReply});
        return;
    }
    step.run = stepFor(found, request, m_reply.data());
    m_runStep(step);
}

void ReplyPass::noAnswer(const WakeRequest &request, const QByteArray &waiting)
{
    // The bytes that did arrive stay queued until the next request purges them.
    if (!request.origin.modbus || waiting.size() != kModbusExceptionLength) {
        m_runStep({.run = &PassSteps::noReply});
        return;
    }
    // Five bytes: an exception reply whose CRC fails, or no exception reply at all.
    PassStep step{.run = isExceptionFunction(uint8_t(waiting[1])) ? &PassSteps::badReply
                                                                  : &PassSteps::shortReply};
    if (take({0, kModbusExceptionLength}, step))
        m_runStep(step);
}

bool ReplyPass::take(const FrameSpan &frame, PassStep &step)
{
    step.skipped.resize(frame.offset);
    if (m_queue.Read(reinterpret_cast<uint8_t *>(step.skipped.data()), frame.offset) !=
            frame.offset ||
        m_queue.Read(m_reply.data(), frame.length) != frame.length)
        return false;
    step.replyLength = frame.length;
    return true;
}

PassStep::Run ReplyPass::stepFor(const ReplySearch &found, const WakeRequest &request,
                                 const uint8_t *frame)
{
    if (found.reply.found()) {
        if (found.reply.length == kModbusExceptionLength && request.origin.modbus &&
            isExceptionFunction(frame[1]))
            return &PassSteps::MBer;
        return request.origin.modbus ? &PassSteps::decmbThenUpdate : &PassSteps::Update;
    }
    // A spoiled reply stays as read; the CRC check of Update reports it.
    return found.spoiled.found() ? &PassSteps::Update : &PassSteps::foreignReply;
}
