// The readings cycle on a line as slow as a real one: the whole main window polls the simulator in
// Modbus, whose replies take their wire time, every 10 ms; beside it mbpoll polls the same
// simulator for the same registers the same way. The figure is what each period between two value
// requests takes beyond the reply's wire time plus the interval; beside it, the time from the
// reply's last byte to the next request beyond the interval, which leaves out any lag of the
// simulator itself. Both pollers run in turns, at 9600 and at 115200 bit/s.

#include "pollingwindow.h"
#include "simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kIntervalMs = 10;
constexpr int kRounds = 2;
constexpr int kPerRound = 250; // periods counted per round
constexpr int kWarmUp = 10;    // first value requests of every round, not counted
constexpr int kReplyBytes = 9; // a Modbus read of two registers
constexpr uint8_t kReadHolding = 0x03;
constexpr int kFirstDescriptionRegister = 100;
constexpr qint64 kNsPerUs = 1000;
constexpr qint64 kNsPerMs = 1'000'000;

// One cycle of a poller: from a value request to the next one, and within it when the simulator
// had the reply out.
struct Cycle
{
    qint64 periodNs;
    qint64 replyNs;      // from the request to the reply's last byte
    qint64 afterReplyNs; // from the reply's last byte to the next request
};

// When the simulator received each request and had its reply out, and whether it was a read of a
// value; timed on the simulator's thread.
class RequestLog
{
public:
    explicit RequestLog(IndicatorSimulator &simulator)
    {
        m_clock.start();
        simulator.setTrace([this](bool incoming, const QByteArray &bytes) {
            if (incoming)
                record(bytes);
            else
                replied();
        });
    }

    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_requests.clear();
        m_valueReads = 0;
    }

    int valueReads() const
    {
        const std::lock_guard lock(m_mutex);
        return m_valueReads;
    }

    // Between each two answered value requests in a row, after the warm-up; at most kPerRound.
    std::vector<Cycle> cycles() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<Cycle> result;
        int valueReads = 0;
        for (std::size_t i = 0; i < m_requests.size() && result.size() < kPerRound; ++i) {
            const Request &request = m_requests[i];
            if (!request.valueRead || ++valueReads <= kWarmUp)
                continue;
            const Request &before = m_requests[i - 1];
            if (before.valueRead && before.replyEndNs >= 0)
                result.push_back({request.ns - before.ns, before.replyEndNs - before.ns,
                                  request.ns - before.replyEndNs});
        }
        return result;
    }

private:
    struct Request
    {
        qint64 ns;
        bool valueRead;
        qint64 replyEndNs = -1;
    };

    static bool isValueRead(const QByteArray &frame)
    {
        return frame.size() == 8 && uint8_t(frame[1]) == kReadHolding &&
               (uint8_t(frame[2]) << 8 | uint8_t(frame[3])) < kFirstDescriptionRegister;
    }

    void record(const QByteArray &bytes)
    {
        const qint64 now = m_clock.nsecsElapsed();
        const bool valueRead = isValueRead(bytes);
        const std::lock_guard lock(m_mutex);
        m_requests.push_back({now, valueRead});
        m_valueReads += valueRead;
    }

    void replied()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const std::lock_guard lock(m_mutex);
        if (!m_requests.empty())
            m_requests.back().replyEndNs = now;
    }

    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    int m_valueReads = 0;
};

// One line speed: the simulator's pace and how long the run may take at it.
struct Pace
{
    IndicatorSimulator &simulator;
    RequestLog &log;
    int baud;

    qint64 wireNs() const { return kReplyBytes * 10 * 1'000'000'000LL / baud; }
    int wanted() const { return kWarmUp + kPerRound + 1; }
    int limitMs() const
    {
        return int(10 * wanted() * (wireNs() / kNsPerMs + kIntervalMs)) + PollingWindow::kSettleMs;
    }
    bool enough() const { return log.valueReads() >= wanted(); }
};

void pollWithWindow(const Pace &pace)
{
    PollingWindow polling(pace.simulator.portPath(), kIntervalMs, {kProtocolModbus, pace.baud});
    polling.startReadings(pace.simulator.state().address);
    if (!waitUntil([&] { return pace.enough(); }, pace.limitMs()))
        qFatal("the window polled too few values");
}

QString mbpollPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
}

// The same request as the window's for its first value: two holding registers from 0.
void pollWithMbpoll(const Pace &pace)
{
    QProcess mbpoll;
    mbpoll.setStandardOutputFile(QProcess::nullDevice());
    mbpoll.start(mbpollPath(),
                 {"-m", "rtu", "-a", QString::number(pace.simulator.state().address), "-b",
                  QString::number(pace.baud), "-P", "none", "-t", "4", "-0", "-r", "0", "-c", "2",
                  "-l", QString::number(kIntervalMs), pace.simulator.portPath()});
    const bool done = waitUntil(
        [&] { return pace.enough() || mbpoll.state() == QProcess::NotRunning; }, pace.limitMs());
    if (!done || mbpoll.state() == QProcess::NotRunning)
        qFatal("mbpoll polled too few values: %s", mbpoll.readAllStandardError().constData());
    mbpoll.terminate();
    mbpoll.waitForFinished();
}

// A reply still on its way when one poller stopped must not greet the next one.
void discardLeftovers(const Pace &pace)
{
    QThread::usleep(2 * pace.wireNs() / kNsPerUs + 20 * 1000);
    const int fd = ::open(pace.simulator.portPath().toLocal8Bit().constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        qFatal("cannot open the simulator's terminal");
    ::tcflush(fd, TCIOFLUSH);
    ::close(fd);
}

struct Poller
{
    Poller(const char *name, void (*poll)(const Pace &))
        : name(name)
        , poll(poll)
    {}

    const char *name;
    void (*poll)(const Pace &);
    std::vector<qint64> extraNs;    // the period beyond reply wire time plus interval
    std::vector<qint64> reactionNs; // from the reply's end to the next request, beyond the interval
};

void printExtra(const Pace &pace, const Poller &poller)
{
    const Figures extra = summarize(poller.extraNs);
    const Figures reaction = summarize(poller.reactionNs);
    std::printf("paced %-6d %-7s extra: median=%.1f us p99=%.1f us; after the reply beyond the "
                "interval: median=%.1f us p99=%.1f us (n=%zu)\n",
                pace.baud, poller.name, extra.medianUs, extra.p99Us, reaction.medianUs,
                reaction.p99Us, poller.extraNs.size());
}

// Runs the pollers in turns at one speed and prints what each cycle took beyond its due. How late
// the simulator's own replies end is printed too: it is the measuring stick.
void compareAt(const Pace &pace, std::vector<Poller> pollers)
{
    Faults faults;
    faults.baud = pace.baud;
    pace.simulator.setFaults(faults);
    const qint64 intervalNs = kIntervalMs * kNsPerMs;
    std::vector<qint64> replyLateNs;
    inTurns(kRounds, int(pollers.size()), [&](int index) {
        Poller &poller = pollers[index];
        pace.log.clear();
        poller.poll(pace);
        for (const Cycle &cycle : pace.log.cycles()) {
            poller.extraNs.push_back(cycle.periodNs - pace.wireNs() - intervalNs);
            poller.reactionNs.push_back(cycle.afterReplyNs - intervalNs);
            replyLateNs.push_back(cycle.replyNs - pace.wireNs());
        }
        discardLeftovers(pace);
    });
    const Figures late = summarize(replyLateNs);
    std::printf("paced %-6d reply wire time %.1f us + interval %d ms; simulator's replies end "
                "later by median=%.1f us p99=%.1f us\n",
                pace.baud, pace.wireNs() / double(kNsPerUs), kIntervalMs, late.medianUs,
                late.p99Us);
    for (const Poller &poller : pollers)
        printExtra(pace, poller);
}

} // namespace

int main(int argc, char *argv[])
{
    preferOffscreen();
    QApplication app(argc, argv);
    IndicatorSimulator simulator;
    simulator.setProtocol(kProtocolModbus);
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    RequestLog log(simulator);

    std::vector<Poller> pollers{{"window", pollWithWindow}};
    if (mbpollPath().isEmpty())
        std::printf("paced: mbpoll is not installed, the window runs alone\n");
    else
        pollers.emplace_back("mbpoll", pollWithMbpoll);
    for (const int baud : {9600, 115200})
        compareAt({simulator, log, baud}, pollers);
    return 0;
}
