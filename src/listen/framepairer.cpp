/*
 * Pairs frames heard on the line with the request they answer, keeping at most one waiting request
 * in m_waiting. A frame that answers the waiting request closes it. A frame that reads as a
 * request closes the previous one unanswered and then waits in its place. Other frames, and noise
 * heard while nothing waits, go out as stray bytes; noise heard while a request waits becomes its
 * spoiled reply. idle must be called during silence so that an unanswered request is closed after
 * kReplyWaitUs.
 */
#include "framepairer.h"

#include "modbus.h"
#include "requestcommand.h"

#include <algorithm>

namespace {

constexpr int kExceptionCodeAt = 2;
constexpr int kNativeCodeAt = 2;

// A request's first bytes where ReplyOrigin looks for them.
RequestBuffer requestBuffer(const QByteArray &request)
{
    // The buffer is zero-filled, so a request shorter than the buffer leaves its tail zero.
    RequestBuffer buffer{};
    std::copy_n(request.begin(), std::min<qsizetype>(request.size(), buffer.size()),
                buffer.begin());
    return buffer;
}

ReplyOrigin originOf(const QByteArray &request, std::optional<TListComand> command, bool modbus)
{
    const RequestBuffer buffer = requestBuffer(request);
    if (command)
        return ReplyOrigin::of(buffer, *command, modbus);
    // Outside the command set the reply comes from the slave and function asked, as always.
    ReplyOrigin origin;
    origin.modbus = modbus;
    origin.address = buffer[0];
    origin.function = buffer[1];
    return origin;
}

const uint8_t *data(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

} // namespace

std::vector<ListenEvent> FramePairer::take(const HeardPiece &piece)
{
    std::vector<ListenEvent> events;
    if (piece.isFrame())
        takeFrame(piece, events);
    else
        takeNoise(piece, events);
    return events;
}

std::vector<ListenEvent> FramePairer::idle(qint64 nowUs)
{
    std::vector<ListenEvent> events;
    // The wait is measured from the request's end: a request ending at 1000000 us is closed by a
    // call at 3000000 us or later.
    if (m_waiting && nowUs - m_waiting->request.endUs >= kReplyWaitUs)
        closeUnanswered(events);
    return events;
}

void FramePairer::takeFrame(const HeardPiece &piece, std::vector<ListenEvent> &events)
{
    // A frame ends the run of noise, so a later run can raise the unreadable notice again.
    m_noiseInARow = 0;
    m_toldUnreadable = false;
    // Checked before the request shapes, so a frame that could be both a reply and a new request
    // is taken as the reply.
    if (const Reading *reading = answered(piece)) {
        close(*reading, &piece, events);
    } else if (piece.shapes & kRequestShapes) {
        closeUnanswered(events);
        wait(piece);
    } else {
        events.push_back(StrayBytes{piece.bytes, piece.startUs, true});
    }
}

void FramePairer::takeNoise(const HeardPiece &piece, std::vector<ListenEvent> &events)
{
    if (m_waiting) {
        m_waiting->spoiled += piece.bytes;
        m_waiting->spoiledEndUs = piece.endUs;
    } else {
        events.push_back(StrayBytes{piece.bytes, piece.startUs, false});
    }
    m_noiseInARow += int(piece.bytes.size());
    if (m_noiseInARow >= kUnreadableBytes && !m_toldUnreadable) {
        m_toldUnreadable = true;
        events.push_back(ListenNotice::Unreadable);
    }
}

const FramePairer::Reading *FramePairer::answered(const HeardPiece &reply) const
{
    // beganBeforeTheRequestEnded dereferences m_waiting, and the short-circuit only reaches it
    // once a request is waiting.
    if (!m_waiting || beganBeforeTheRequestEnded(reply))
        return nullptr;
    const QByteArray &request = m_waiting->request.bytes;
    // Readings are tried in their stored order, those with a known command first; a native reply
    // must also repeat the request's code at index 2.
    for (const Reading &reading : m_waiting->readings) {
        if (!reading.origin.matches(data(reply.bytes)))
            continue;
        if (reading.modbus && (reply.shapes & (kModbusReply | kModbusException)))
            return &reading;
        if (!reading.modbus && (reply.shapes & kNativeReply) &&
            reply.bytes[kNativeCodeAt] == request[kNativeCodeAt])
            return &reading;
    }
    return nullptr;
}

bool FramePairer::beganBeforeTheRequestEnded(const HeardPiece &reply) const
{
    // Either end may have been held back by the adapter.
    const qint64 shortestUs = reply.bytes.size() * m_timing.characterUs - m_timing.latencyUs;
    return reply.endUs - m_waiting->request.endUs < shortestUs;
}

void FramePairer::close(const Reading &reading, const HeardPiece *reply,
                        std::vector<ListenEvent> &events)
{
    const Waiting &waiting = *m_waiting;
    // Copied because reading may point into m_waiting, which is reset before noteProtocol runs.
    const bool modbus = reading.modbus;
    HeardExchange heard;
    heard.known = reading.command.has_value();
    TraceRecord &record = heard.record;
    record.sentUs = waiting.request.startUs;
    // When the command is unknown, the record holds GetBright and heard.known is false.
    record.command = reading.command.value_or(TListComand::GetBright);
    record.modbus = reading.modbus;
    record.request = waiting.request.bytes;
    if (reply) {
        record.reply = reply->bytes;
        record.roundTripUs = reply->endUs - waiting.request.endUs;
        const bool exception = reading.modbus && (reply->shapes & kModbusException) &&
                               isExceptionFunction(uint8_t(reply->bytes[1]));
        record.outcome = exception ? LineOutcome::ModbusException : LineOutcome::Good;
        if (exception)
            record.exceptionCode = uint8_t(reply->bytes[kExceptionCodeAt]);
        // Noise heard before the reply is counted as extra bytes.
        record.extraBytes = int(waiting.spoiled.size());
    } else if (!waiting.spoiled.isEmpty()) {
        // With no reply but noise heard, the noise is recorded as the reply, timed to the noise's
        // end, and counted as a checksum error.
        record.reply = waiting.spoiled;
        record.roundTripUs = waiting.spoiledEndUs - waiting.request.endUs;
        record.outcome = LineOutcome::ChecksumError;
    } else {
        record.outcome = LineOutcome::NoReply;
    }
    m_waiting.reset();
    events.push_back(heard);
    noteProtocol(modbus, events);
}

void FramePairer::closeUnanswered(std::vector<ListenEvent> &events)
{
    if (m_waiting)
        close(m_waiting->readings.front(), nullptr, events);
}

void FramePairer::wait(const HeardPiece &request)
{
    // spoiledEndUs is read only after spoiled bytes have set it.
    Waiting waiting{request, {}, {}, 0};
    for (const bool modbus : {true, false}) {
        if (!(request.shapes & (modbus ? kModbusRequest : kNativeRequest)))
            continue;
        const auto command = requestCommand(request.bytes, modbus);
        waiting.readings.push_back({modbus, command, originOf(request.bytes, command, modbus)});
    }
    // A request that reads in both protocols is, when unanswered, what the command set knows.
    std::stable_sort(waiting.readings.begin(), waiting.readings.end(),
                     [](const Reading &a, const Reading &b) {
                         // The sort is stable, so among equals Modbus stays ahead of native; a
                         // frame whose command is known only in native puts the native reading
                         // first.
                         return a.command.has_value() > b.command.has_value();
                     });
    m_waiting = waiting;
}

void FramePairer::noteProtocol(bool modbus, std::vector<ListenEvent> &events)
{
    (modbus ? m_heardModbus : m_heardNative) = true;
    if (m_heardModbus && m_heardNative && !m_toldBoth) {
        m_toldBoth = true;
        events.push_back(ListenNotice::BothProtocols);
    }
}
