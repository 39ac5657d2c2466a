// The listener on a line polled at full speed, 115200 bit/s: requests and replies of both
// protocols back to back, as a fast master polls several units. First what the splitter, the
// pairer and the decoding take per exchange on their own (exchanges per second, CPU per
// exchange); then a listener on a pseudo-terminal fed at the line's pace for some seconds: the
// exchanges the line carried against those heard, and the listener's CPU per exchange.

#include "benchsupport.h"
#include "crc.h"
#include "floatcodec.h"
#include "framepairer.h"
#include "framesplitter.h"
#include "heardrow.h"
#include "linelistener.h"
#include "pseudoterminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

constexpr int kBaud = 115200;
constexpr qint64 kNsPerByte = 10 * 1'000'000'000LL / kBaud;
constexpr int kTurnaroundUs = 500; // from a request's end to its reply
constexpr int kUnits = 4;
constexpr int kDecodedExchanges = 200'000;
constexpr int kLiveSeconds = 10;

QByteArray sealed(QByteArray body)
{
    const uint16_t value =
        crc(reinterpret_cast<const uint8_t *>(body.constData()), uint16_t(body.size()));
    body.append(char(value >> 8)).append(char(value & 0xFF));
    return body;
}

// One exchange of a master polling readings: a native one for even units, a Modbus one for odd.
std::pair<QByteArray, QByteArray> exchange(int number)
{
    const int unit = number % kUnits + 1;
    const int param = number % 3 + 1;
    QByteArray value(4, 0);
    encodeFloat(float(number % 1000) / 10.0f, reinterpret_cast<uint8_t *>(value.data()));
    if (unit % 2 == 0) {
        const QByteArray address = QByteArray(1, char(unit)) + '\0';
        return {sealed(address + '\x40' + char(param)), sealed(address + '\x40' + value + '\0')};
    }
    const QByteArray request = sealed(QByteArray(1, char(unit)) + QByteArray::fromHex("0300") +
                                      char((param - 1) * 4) + QByteArray::fromHex("0002"));
    const QByteArray reply = sealed(QByteArray(1, char(unit)) + QByteArray::fromHex("0304") +
                                    value.sliced(2) + value.first(2));
    return {request, reply};
}

qint64 wireNs(const QByteArray &frame)
{
    return frame.size() * kNsPerByte;
}

void decodeOnly()
{
    FrameSplitter splitter(ListenProtocol::Auto, FrameSplitter::timingFor(kBaud));
    FramePairer pairer;
    qint64 heard = 0;
    qint64 nowNs = 0;
    const auto take = [&](const QByteArray &frame) {
        nowNs += wireNs(frame);
        for (const HeardPiece &piece : splitter.take(frame, nowNs / 1000)) {
            for (const ListenEvent &event : pairer.take(piece)) {
                if (const auto *exchange = std::get_if<HeardExchange>(&event)) {
                    heard += heardRow(*exchange, {}).answered.isEmpty() ? 0 : 1;
                }
            }
        }
    };
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kDecodedExchanges; ++i) {
        const auto [request, reply] = exchange(i);
        take(request);
        nowNs += kTurnaroundUs * 1000;
        take(reply);
    }
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const double lineRate = 1e9 / double(nowNs / kDecodedExchanges);
    std::printf("decoding alone: %lld of %d exchanges decoded, %.0f exchanges/s, %.1f µs CPU "
                "per exchange; the line at %d bit/s carries %.0f exchanges/s (%.0fx headroom)\n",
                heard, kDecodedExchanges, kDecodedExchanges / elapsed,
                cpu * 1e6 / kDecodedExchanges, kBaud, lineRate,
                (kDecodedExchanges / elapsed) / lineRate);
    std::printf("listen decoding: pairs_per_s=%.0f cpu_per_pair_us=%.2f headroom=%.0f\n",
                kDecodedExchanges / elapsed, cpu * 1e6 / kDecodedExchanges,
                (kDecodedExchanges / elapsed) / lineRate);
}

// Writes exchanges to the terminal at the line's pace until told to stop; counts them.
class PacedLine : public QThread
{
public:
    explicit PacedLine(PseudoTerminal &pty)
        : m_pty(pty)
    {}

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};

protected:
    void run() override
    {
        QElapsedTimer clock;
        clock.start();
        qint64 dueNs = 0;
        for (int i = 0; !stop; ++i) {
            const auto [request, reply] = exchange(i);
            for (const QByteArray &frame : {request, reply}) {
                dueNs += wireNs(frame);
                while (clock.nsecsElapsed() < dueNs)
                    QThread::usleep(100);
                m_pty.write(frame);
                dueNs += kTurnaroundUs * 1000;
            }
            ++sent;
        }
    }

private:
    PseudoTerminal &m_pty;
};

void live()
{
    PseudoTerminal pty;
    if (!pty.open()) {
        std::printf("live: no pseudo-terminal: %s\n", qPrintable(pty.errorString()));
        return;
    }
    LineListener listener;
    int heard = 0;
    int failed = 0;
    QObject::connect(&listener, &LineListener::heard, [&](const HeardExchange &exchange) {
        ++heard;
        failed += exchange.record.failed() ? 1 : 0;
    });
    listener.start(pty.slavePath(), kBaud, ListenProtocol::Auto);
    PacedLine line(pty);
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    line.start();
    waitUntil([] { return false; }, kLiveSeconds * 1000);
    line.stop = true;
    line.wait();
    waitUntil([&] { return heard >= line.sent; }, 3000);
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    const double cpu = cpuSeconds(after) - cpuSeconds(before);
    std::printf("live at %d bit/s for %d s: %d exchanges on the line, %d heard (%d failed), "
                "%.1f µs listener CPU per exchange, %.1f %% of one core\n",
                kBaud, kLiveSeconds, int(line.sent), heard, failed, cpu * 1e6 / std::max(heard, 1),
                cpu * 100 / kLiveSeconds);
    std::printf("listen live: sent=%d heard=%d missed=%d cpu_per_pair_us=%.1f\n", int(line.sent),
                heard, std::max(int(line.sent) - heard, 0), cpu * 1e6 / std::max(heard, 1));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    decodeOnly();
    live();
    return 0;
}
