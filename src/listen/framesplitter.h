#pragma once

#include "frameshapes.h"

#include <QByteArray>

#include <vector>

// A stretch of what the line carried: a frame whose CRC checks, or bytes that form none.
struct HeardPiece
{
    QByteArray bytes;
    qint64 startUs = 0;     // when its first byte was heard
    qint64 endUs = 0;       // when its last byte was heard
    FrameShapes shapes = 0; // 0: bytes that form no frame

    bool isFrame() const { return shapes != 0; }
};

// Cuts what is heard on a line into frames by what the protocols say of them: a frame's length
// follows from its first bytes (a request's function or code, a reply's byte count), and it counts
// when its CRC checks. Silence is only a hint: a frame cut in two by an adapter's latency, or two
// frames heard in one burst, come out as they went on the line. Bytes that begin no frame come out
// as such, in order with the frames; none is dropped.
class FrameSplitter
{
public:
    struct Timing
    {
        // Silence that may end a frame: 3.5 characters at the line's speed, widened by the
        // adapter's latency. Bytes after it that make a frame end a partial one before them.
        qint64 gapUs = 0;
        // Silence after which bytes waiting to complete a frame are taken as no frame: as long as
        // a master waits for a reply that is still arriving.
        qint64 giveUpUs = 0;
        // A character on the line, and how much later than on the line the adapter may hand
        // bytes over.
        qint64 characterUs = 0;
        qint64 latencyUs = 0;
    };
    // What an adapter may hold bytes back by; a USB one's latency timer is 16 ms by default. It is
    // the adapter's and the same at every speed (a faster line fills its buffer sooner, if
    // anything); the line's own silence, 3.5 characters, is added to it.
    static constexpr int kAdapterLatencyMs = 20;
    static constexpr int kPartialFrameWaitMs = 400;
    // Bytes that form no frame come out at most this many at a time.
    static constexpr int kLongestNoise = 256;

    static Timing timingFor(int baud, int latencyMs = kAdapterLatencyMs);

    FrameSplitter(ListenProtocol protocol, Timing timing);

    // Bytes heard at `nowUs` (microseconds on any steady clock); returns the pieces they complete.
    std::vector<HeardPiece> take(const QByteArray &bytes, qint64 nowUs);
    // The line has been silent up to `nowUs`: what waits is given up when it waited long enough.
    std::vector<HeardPiece> idle(qint64 nowUs);
    // Bytes heard that are in no piece yet.
    int waiting() const { return int(m_bytes.size() + m_noise.bytes.size()); }
    ListenProtocol protocol() const { return m_protocol; }

private:
    // Cuts what waits; `silenceUs`: how long the line has been silent behind it.
    void split(qint64 silenceUs, std::vector<HeardPiece> &pieces);
    // The length of a whole frame with a good CRC at `at` and the `wanted` shapes it reads in;
    // 0 if none.
    int goodFrameAt(int at, FrameShapes &shapes, FrameShapes wanted = kAllShapes) const;
    // Whether a frame of a `wanted` shape at `at` may still grow out of the bytes heard so far.
    bool mayGrowAt(int at, FrameShapes wanted = kAllShapes) const;
    // Whether the first bytes begin a Modbus reply of `length`.
    bool modbusReplyOfLengthAt0(int length) const;
    // Whether a whole good frame begins after a silence somewhere behind the first byte.
    bool frameAfterSilence() const;
    void takeFrame(int length, FrameShapes shapes, std::vector<HeardPiece> &pieces);
    void takeNoiseByte(std::vector<HeardPiece> &pieces);
    void flushNoise(std::vector<HeardPiece> &pieces);

    ListenProtocol m_protocol;
    Timing m_timing;
    QByteArray m_bytes;          // heard, not yet in a piece
    std::vector<qint64> m_times; // when each of m_bytes was heard
    HeardPiece m_noise;          // bytes known to form no frame, not yet given out
    // The last frame was a request: what follows is read as its reply where it can be. A frame
    // followed by a zero byte checks with it too (the CRC of a good frame is zero and stays so),
    // so a reply ending in zero also checks without it, and may then read as a request.
    bool m_replyDue = false;
    qint64 m_lastHeardUs = 0;
};
