#include "replypass.h"

#include "crc.h"
#include "modbus.h"

void ReplyPass::run(const WakeRequest &request)
{
    const int waiting = m_queue.InBufCount();
    const int expected = request.lengthIn;
    if (expected > 0 && waiting >= expected) {
        completeReply(request);
    } else if (request.origin.modbus && waiting == kModbusExceptionLength) {
        fiveBytes(request);
    } else {
        // The bytes that did arrive stay queued until the next request purges them.
        m_runStep({&PassSteps::noReply});
    }
}

void ReplyPass::completeReply(const WakeRequest &request)
{
    const int length = request.lengthIn;
    // A request sent meanwhile purges the queue; then there is no reply to judge.
    if (!readInto(length)) {
        m_runStep({&PassSteps::noReply});
        return;
    }
    if (!request.origin.matches(m_reply.data()))
        m_runStep({&PassSteps::badReply, length});
    // A Modbus frame with a bad CRC stays as read; the CRC check of Update reports it.
    else if (request.origin.modbus && crc(m_reply.data(), length) == 0)
        m_runStep({&PassSteps::decmbThenUpdate, length});
    else
        m_runStep({&PassSteps::Update, length});
}

void ReplyPass::fiveBytes(const WakeRequest &request)
{
    if (!readInto(kModbusExceptionLength))
        return;
    auto step = &PassSteps::MBer;
    if (!isExceptionFunction(m_reply[1]))
        step = &PassSteps::shortReply;
    else if (!isModbusException(m_reply.data()) || !request.origin.matches(m_reply.data()))
        step = &PassSteps::badReply;
    m_runStep({step, kModbusExceptionLength});
}

bool ReplyPass::readInto(int count)
{
    return m_queue.Read(m_reply.data(), count) == count;
}
