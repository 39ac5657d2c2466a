#pragma once

#include "framesplitter.h"
#include "listenevents.h"
#include "replyorigin.h"

#include <optional>
#include <vector>

// Pairs each request heard with its reply: the next frame that comes from the unit and function
// the request went to. A request followed by another request, or by silence longer than any
// master waits, had no reply; bytes heard in place of a reply make a spoiled one. A reply that
// ends sooner after the request than its own bytes take on the line began before the request
// ended: it answers an earlier request that its master gave up on.
class FramePairer
{
public:
    // Without the line's timing every reply from the unit asked counts as the answer.
    explicit FramePairer(const FrameSplitter::Timing &timing = {})
        : m_timing(timing)
    {}

    // Longer than any master waits for a reply.
    static constexpr qint64 kReplyWaitUs = 2'000'000;
    // Bytes in a row that make no frame before the line is told unreadable.
    static constexpr int kUnreadableBytes = 64;

    std::vector<ListenEvent> take(const HeardPiece &piece);
    // The line is silent at `nowUs`: a request waits no longer than kReplyWaitUs.
    std::vector<ListenEvent> idle(qint64 nowUs);
    bool isWaiting() const { return m_waiting.has_value(); }

private:
    // A request heard, read in one protocol.
    struct Reading
    {
        bool modbus = false;
        std::optional<TListComand> command;
        ReplyOrigin origin;
    };
    struct Waiting
    {
        HeardPiece request;
        std::vector<Reading> readings; // both protocols' when the frame reads in both
        QByteArray spoiled;            // bytes heard in the reply's place
        qint64 spoiledEndUs;
    };

    void takeFrame(const HeardPiece &piece, std::vector<ListenEvent> &events);
    void takeNoise(const HeardPiece &piece, std::vector<ListenEvent> &events);
    const Reading *answered(const HeardPiece &reply) const;
    bool beganBeforeTheRequestEnded(const HeardPiece &reply) const;
    void close(const Reading &reading, const HeardPiece *reply, std::vector<ListenEvent> &events);
    void closeUnanswered(std::vector<ListenEvent> &events);
    void wait(const HeardPiece &request);
    void noteProtocol(bool modbus, std::vector<ListenEvent> &events);

    FrameSplitter::Timing m_timing;
    std::optional<Waiting> m_waiting;
    bool m_heardNative = false;
    bool m_heardModbus = false;
    bool m_toldBoth = false;
    int m_noiseInARow = 0;
    bool m_toldUnreadable = false;
};
