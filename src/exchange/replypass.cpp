#include "replypass.h"

#include "crc.h"
#include "modbus.h"

void ReplyPass::run(const WakeRequest &request)
{
    const int waiting = m_queue.InBufCount();
    const int expected = request.lengthIn;
    if (expected > 0 && waiting >= expected) {
        completeReply(request);
    } else if (request.modbus && waiting == kModbusExceptionLength) {
        if (readInto(kModbusExceptionLength))
            m_runStep(m_reply[1] > 0x80 ? &PassSteps::MBer : &PassSteps::shortReply);
    } else {
        // The bytes that did arrive stay queued until the next request purges them.
        m_runStep(&PassSteps::noReply);
    }
}

void ReplyPass::completeReply(const WakeRequest &request)
{
    // A request sent meanwhile purges the queue; then there is no reply to judge.
    if (!readInto(request.lengthIn)) {
        m_runStep(&PassSteps::noReply);
        return;
    }
    // A Modbus frame with a bad CRC stays as read; the CRC check of Update reports it.
    if (request.modbus && crc(m_reply.data(), request.lengthIn) == 0)
        m_runStep(&PassSteps::decmbThenUpdate);
    else
        m_runStep(&PassSteps::Update);
}

bool ReplyPass::readInto(int count)
{
    return m_queue.Read(m_reply.data(), count) == count;
}
