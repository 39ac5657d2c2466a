#include "replysearch.h"

#include "crc.h"
#include "modbus.h"

#include <algorithm>

namespace {

class Scan
{
public:
    Scan(std::span<const uint8_t> bytes, const ExpectedReply &expected)
        : m_bytes(bytes)
        , m_expected(expected)
    {}

    ReplySearch run();

private:
    int left(int offset) const { return int(m_bytes.size()) - offset; }
    bool hasGoodFrame(int offset, int length) const
    {
        return length <= left(offset) && crc(m_bytes.data() + offset, uint16_t(length)) == 0;
    }
    bool isEcho(int offset) const;
    bool requestReadsAsReply() const;
    // The length of the answer that starts at `offset`: an exception reply is shorter.
    int answerLength(int offset) const;
    // The length of a frame from elsewhere with a good CRC at `offset` (an answer's or an exception
    // reply's); 0 when none.
    int foreignLength(int offset) const;

    std::span<const uint8_t> m_bytes;
    const ExpectedReply &m_expected;
};

bool Scan::isEcho(int offset) const
{
    const std::span<const uint8_t> request = m_expected.request;
    if (request.empty() || int(request.size()) > left(offset))
        return false;
    if (!std::equal(request.begin(), request.end(), m_bytes.begin() + offset))
        return false;
    return !requestReadsAsReply() || m_expected.echoKnown;
}

bool Scan::requestReadsAsReply() const
{
    const std::span<const uint8_t> request = m_expected.request;
    return int(request.size()) == m_expected.length && m_expected.origin.matches(request.data());
}

int Scan::answerLength(int offset) const
{
    const bool exception = m_expected.origin.modbus && left(offset) > 1 &&
                           isExceptionFunction(m_bytes[std::size_t(offset) + 1]);
    return exception ? kModbusExceptionLength : m_expected.length;
}

int Scan::foreignLength(int offset) const
{
    if (hasGoodFrame(offset, m_expected.length))
        return m_expected.length;
    const bool exception = answerLength(offset) == kModbusExceptionLength;
    return exception && hasGoodFrame(offset, kModbusExceptionLength) ? kModbusExceptionLength : 0;
}

ReplySearch Scan::run()
{
    ReplySearch found;
    const ReplyOrigin &origin = m_expected.origin;
    int afterEcho = 0;
    int lastUnfinished = -1; // where the latest answer that may still come starts
    for (int offset = 0; offset < int(m_bytes.size());) {
        const uint8_t *start = m_bytes.data() + offset;
        if (!found.echoed && isEcho(offset)) {
            found.echoed = true;
            offset += int(m_expected.request.size());
            afterEcho = offset;
            continue;
        }
        if (origin.couldStart(start, left(offset))) {
            const int length = answerLength(offset);
            if (length > left(offset)) {
                lastUnfinished = offset;
            } else if (hasGoodFrame(offset, length)) {
                found.reply = {offset, length};
                return found;
            } else if (length == m_expected.length && !found.spoiled.found()) {
                found.spoiled = {offset, length};
            }
            // Else an exception reply's start whose CRC fails: noise, or the start of more.
        } else if (const int length = foreignLength(offset); length > 0) {
            found.foreign = {offset, length};
            offset += length;
            continue;
        }
        ++offset;
    }
    // Within a spoiled answer its own bytes start nothing that is still to come.
    found.waiting =
        lastUnfinished >= 0 &&
        (!found.spoiled.found() || lastUnfinished >= found.spoiled.offset + found.spoiled.length);
    // A whole answer's worth of bytes that nothing above explains: an answer spoiled where it says
    // where it comes from. An answer's start among them may still be completed: noise that a
    // driver left in front of the reply.
    if (!found.spoiled.found() && !found.foreign.found() && left(afterEcho) >= m_expected.length)
        found.spoiled = {afterEcho, m_expected.length};
    return found;
}

} // namespace

ReplySearch ReplySearch::in(std::span<const uint8_t> received, const ExpectedReply &expected)
{
    return Scan(received, expected).run();
}

FrameSpan ReplySearch::best() const
{
    if (reply.found())
        return reply;
    return spoiled.found() ? spoiled : foreign;
}
