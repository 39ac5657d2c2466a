#include "framesplitter.h"

#include "crc.h"

#include <algorithm>

namespace {

constexpr qint64 kUsPerSecond = 1'000'000;
constexpr qint64 kUsPerMs = 1000;
constexpr int kBitsPerCharacter = 10; // start, eight data bits, stop
// Above 19200 bit/s Modbus fixes the silence between frames at 1750 µs.
constexpr qint64 kShortestGapUs = 1750;
// 3.5 characters, in tenths of a character.
constexpr qint64 kGapTenthsOfCharacter = 35;

} // namespace

FrameSplitter::Timing FrameSplitter::timingFor(int baud, int latencyMs)
{
    const qint64 characters =
        baud > 0 ? kGapTenthsOfCharacter * kBitsPerCharacter * kUsPerSecond / (10 * baud) : 0;
    const qint64 latency = latencyMs * kUsPerMs;
    const qint64 gap = std::max(characters, kShortestGapUs) + latency;
    const qint64 character = baud > 0 ? kBitsPerCharacter * kUsPerSecond / baud : 0;
    return {gap, gap + kPartialFrameWaitMs * kUsPerMs, character, latency};
}

FrameSplitter::FrameSplitter(ListenProtocol protocol, Timing timing)
    : m_protocol(protocol)
    , m_timing(timing)
{}

std::vector<HeardPiece> FrameSplitter::take(const QByteArray &bytes, qint64 nowUs)
{
    std::vector<HeardPiece> pieces;
    if (bytes.isEmpty())
        return pieces;
    m_bytes += bytes;
    m_times.insert(m_times.end(), std::size_t(bytes.size()), nowUs);
    m_lastHeardUs = nowUs;
    split(0, pieces);
    return pieces;
}

std::vector<HeardPiece> FrameSplitter::idle(qint64 nowUs)
{
    std::vector<HeardPiece> pieces;
    const qint64 silenceUs = nowUs - m_lastHeardUs;
    if (silenceUs >= m_timing.gapUs)
        split(silenceUs, pieces);
    if (silenceUs >= m_timing.giveUpUs)
        flushNoise(pieces);
    return pieces;
}

void FrameSplitter::split(qint64 silenceUs, std::vector<HeardPiece> &pieces)
{
    const bool givingUp = silenceUs >= m_timing.giveUpUs;
    while (!m_bytes.isEmpty()) {
        // A reply is no longer waited for once the line fell silent behind what was heard.
        const bool replyMayFollow = m_replyDue && silenceUs < m_timing.gapUs;
        FrameShapes shapes = 0;
        if (const int length = goodFrameAt(0, shapes, m_replyDue ? kReplyShapes : kAllShapes)) {
            takeFrame(length, shapes, pieces);
            continue;
        }
        if (replyMayFollow && mayGrowAt(0, kReplyShapes) && !frameAfterSilence())
            return;
        if (const int length = goodFrameAt(0, shapes)) {
            if (m_replyDue && (shapes & kModbusRequest) && modbusReplyOfLengthAt0(length + 1)) {
                // A good frame stays good with a zero byte after it: this is the Modbus reply
                // that ends in one, unless the byte after it says otherwise. That byte may come
                // a burst later, after a silence; it is waited for as long as a partial frame.
                // (A native reply is often one byte longer than its request: there it is the
                // next request, heard whole.)
                if (int(m_bytes.size()) == length && !givingUp)
                    return;
                if (int(m_bytes.size()) > length) {
                    // The reply, spoiled in that byte.
                    for (int i = 0; i <= length; ++i)
                        takeNoiseByte(pieces);
                    m_replyDue = false;
                    continue;
                }
            }
            takeFrame(length, shapes, pieces);
            continue;
        }
        if (mayGrowAt(0) && !givingUp && !frameAfterSilence())
            return;
        takeNoiseByte(pieces);
    }
}

int FrameSplitter::goodFrameAt(int at, FrameShapes &shapes, FrameShapes wanted) const
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_bytes.constData()) + at;
    const int available = int(m_bytes.size()) - at;
    int found = 0;
    // The shortest whole frame that checks: it is over first.
    for (const ShapeLength &candidate : frameLengths(bytes, available, m_protocol)) {
        const int length = candidate.length;
        if (!(candidate.shape & wanted) || length == 0 || length > available ||
            (found && length > found))
            continue;
        if (crc(bytes, uint16_t(length)) != 0)
            continue;
        if (length < found)
            shapes = 0;
        found = length;
        shapes |= candidate.shape;
    }
    return found;
}

bool FrameSplitter::mayGrowAt(int at, FrameShapes wanted) const
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_bytes.constData()) + at;
    const int available = int(m_bytes.size()) - at;
    const auto lengths = frameLengths(bytes, available, m_protocol);
    return std::any_of(lengths.begin(), lengths.end(), [=](const ShapeLength &candidate) {
        return (candidate.shape & wanted) &&
               (candidate.length == 0 || candidate.length > available);
    });
}

bool FrameSplitter::modbusReplyOfLengthAt0(int length) const
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_bytes.constData());
    const int available = int(m_bytes.size());
    const auto lengths = frameLengths(bytes, available, m_protocol);
    return std::any_of(lengths.begin(), lengths.end(), [length](const ShapeLength &candidate) {
        return candidate.shape == kModbusReply && candidate.length == length;
    });
}

bool FrameSplitter::frameAfterSilence() const
{
    for (int at = 1; at < m_bytes.size(); ++at) {
        FrameShapes shapes = 0;
        if (m_times[std::size_t(at)] - m_times[std::size_t(at) - 1] >= m_timing.gapUs &&
            goodFrameAt(at, shapes))
            return true;
    }
    return false;
}

void FrameSplitter::takeFrame(int length, FrameShapes shapes, std::vector<HeardPiece> &pieces)
{
    flushNoise(pieces);
    pieces.push_back(
        {m_bytes.first(length), m_times.front(), m_times[std::size_t(length) - 1], shapes});
    m_replyDue = (shapes & kRequestShapes) && !(shapes & kReplyShapes);
    m_bytes.remove(0, length);
    m_times.erase(m_times.begin(), m_times.begin() + length);
}

void FrameSplitter::takeNoiseByte(std::vector<HeardPiece> &pieces)
{
    if (m_noise.bytes.isEmpty())
        m_noise.startUs = m_times.front();
    m_noise.bytes += m_bytes.front();
    m_noise.endUs = m_times.front();
    m_bytes.remove(0, 1);
    m_times.erase(m_times.begin());
    if (m_noise.bytes.size() >= kLongestNoise)
        flushNoise(pieces);
}

void FrameSplitter::flushNoise(std::vector<HeardPiece> &pieces)
{
    if (m_noise.bytes.isEmpty())
        return;
    pieces.push_back(std::exchange(m_noise, {}));
}
