// Feeds arbitrary bytes at arbitrary moments to the listener's splitter and pairer, in either
// protocol choice. Every frame it gives out has a good CRC; every byte heard comes out once, in
// order, in a frame or as bytes that form none; each request heard ends in exactly one exchange,
// each reply in at most one, and the bytes that formed no frame are all told, as strays or as
// spoiled replies.

#include "crc.h"
#include "framepairer.h"
#include "framesplitter.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

constexpr qint64 kLongestStepUs = 3'000'000;

class Tally
{
public:
    void take(const std::vector<HeardPiece> &pieces, FramePairer &pairer)
    {
        for (const HeardPiece &piece : pieces) {
            m_out += piece.bytes;
            require(!piece.bytes.isEmpty(), "an empty piece");
            if (piece.isFrame()) {
                ++m_frames;
                require(crc(reinterpret_cast<const uint8_t *>(piece.bytes.constData()),
                            uint16_t(piece.bytes.size())) == 0,
                        "a frame whose CRC does not check");
            } else {
                m_noise += piece.bytes.size();
            }
            count(pairer.take(piece));
        }
    }

    void count(const std::vector<ListenEvent> &events)
    {
        for (const ListenEvent &event : events) {
            if (const auto *heard = std::get_if<HeardExchange>(&event)) {
                ++m_exchanges;
                const TraceRecord &record = heard->record;
                const bool answered = record.outcome == LineOutcome::Good ||
                                      record.outcome == LineOutcome::ModbusException;
                m_replies += answered ? 1 : 0;
                m_toldNoise +=
                    record.extraBytes +
                    (record.outcome == LineOutcome::ChecksumError ? record.reply.size() : 0);
            } else if (const auto *stray = std::get_if<StrayBytes>(&event)) {
                (stray->frame ? m_strayFrames : m_toldNoise) +=
                    stray->frame ? 1 : stray->bytes.size();
            }
        }
    }

    void check(const QByteArray &heard) const
    {
        require(m_out == heard, "bytes heard lost, added or reordered");
        require(m_exchanges + m_replies + m_strayFrames == m_frames,
                "a frame in no exchange, or in two");
        require(m_toldNoise == m_noise, "bytes that form no frame not told");
    }

private:
    QByteArray m_out;
    qint64 m_frames = 0;
    qint64 m_noise = 0;
    qint64 m_exchanges = 0;
    qint64 m_replies = 0;
    qint64 m_strayFrames = 0;
    qint64 m_toldNoise = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startQtApplication("fuzz_listen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto protocol = ListenProtocol(input.ConsumeIntegralInRange<int>(0, 2));
    const int baud = input.PickValueInArray({1200, 9600, 19200, 115200});
    const FrameSplitter::Timing timing = FrameSplitter::timingFor(baud);
    FrameSplitter splitter(protocol, timing);
    FramePairer pairer(timing);
    Tally tally;
    QByteArray heard;
    qint64 now = 0;
    while (input.remaining_bytes() > 0) {
        now += input.ConsumeIntegralInRange<qint64>(0, kLongestStepUs);
        if (input.ConsumeBool()) {
            tally.take(splitter.idle(now), pairer);
            tally.count(pairer.idle(now));
            continue;
        }
        const auto chunk = input.ConsumeBytes<char>(input.ConsumeIntegralInRange<size_t>(1, 80));
        const QByteArray bytes(chunk.data(), qsizetype(chunk.size()));
        heard += bytes;
        tally.take(splitter.take(bytes, now), pairer);
    }
    now += kLongestStepUs;
    tally.take(splitter.idle(now), pairer);
    tally.count(pairer.idle(now));
    require(splitter.waiting() == 0 && !pairer.isWaiting(), "something left waiting at the end");
    tally.check(heard);
    return 0;
}
