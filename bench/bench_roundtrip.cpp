// Round trip of the exchange engine (Query written, the reply read by the worker, its step run on
// the main thread) against the simulator over a pseudo-terminal, beside the floor: a bare
// QSerialPort writing a block of the same length to a pseudo-terminal that echoes it.

#include "benchsupport.h"
#include "exchangeengine.h"
#include "pseudoterminal.h"
#include "quietview.h"
#include "serialport.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

constexpr int kTransactions = 5000;
constexpr int kWarmUp = 100; // first transactions, not counted
constexpr int kBaud = 115200;
constexpr int kParameter = 1;

// Drives one transaction after the other from the event loop and times each: `send` starts one,
// done() ends it, failed() drops it.
class RoundTrips
{
public:
    explicit RoundTrips(std::function<void()> send)
        : m_send(std::move(send))
    {}

    std::vector<qint64> run()
    {
        m_clock.start();
        queueNext();
        m_loop.exec();
        return {m_samples.begin() + kWarmUp, m_samples.end()};
    }

    void done()
    {
        m_samples.push_back(m_clock.nsecsElapsed() - m_start);
        if (m_samples.size() < kWarmUp + kTransactions)
            queueNext();
        else
            m_loop.quit();
    }

    void failed()
    {
        ++m_failures;
        queueNext();
    }

    int failures() const { return m_failures; }

private:
    // From the event loop, so that the step that ended one transaction has returned first.
    void queueNext()
    {
        QMetaObject::invokeMethod(
            &m_loop,
            [this] {
                m_start = m_clock.nsecsElapsed();
                m_send();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> m_send;
    QEventLoop m_loop;
    QElapsedTimer m_clock;
    qint64 m_start = 0;
    std::vector<qint64> m_samples;
    int m_failures = 0;
};

// Ends a transaction when the engine hands the reply to the main thread.
class TimingHandler : public ReplyHandler
{
public:
    explicit TimingHandler(RoundTrips &trips)
        : m_trips(trips)
    {}
    void Update() override { m_trips.done(); }

private:
    RoundTrips &m_trips;
};

std::vector<qint64> engineRoundTrips(uint8_t protocol, int &failures)
{
    IndicatorSimulator simulator;
    simulator.setProtocol(protocol);
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    SerialPort port;
    port.setPort(simulator.portPath());
    port.setBaudRate(kBaud);
    port.Open();

    ExchangeData data;
    data.ProtocolMode = protocol;
    data.CurrentQuery.Adr = simulator.state().address;
    QuietView view;
    ExchangeEngine engine(data, port, view, view);
    RoundTrips trips([&] {
        data.CurrentQuery.SetName(TListComand::GetVal);
        data.CurrentQuery.Push(kParameter);
        data.CurrentQuery.Query();
    });
    TimingHandler handler(trips);
    engine.setReplyHandler(&handler);
    view.onError = [&] { trips.failed(); };
    std::vector<qint64> samples = trips.run();
    failures = trips.failures();
    engine.shutdown();
    return samples;
}

// The master side of a pseudo-terminal sending back whatever it receives, on its own thread.
class EchoLine
{
public:
    EchoLine()
    {
        if (!m_line.open())
            qFatal("pseudo-terminal: %s", qPrintable(m_line.errorString()));
        m_thread = std::thread([this] { echo(); });
    }
    ~EchoLine()
    {
        m_stop = true;
        m_thread.join();
    }

    QString portPath() const { return m_line.slavePath(); }

private:
    void echo()
    {
        pollfd watched{m_line.masterFd(), POLLIN, 0};
        while (!m_stop) {
            if (poll(&watched, 1, 100) > 0)
                m_line.write(m_line.readAvailable());
        }
    }

    PseudoTerminal m_line;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

std::vector<qint64> floorRoundTrips(int replyLength)
{
    EchoLine echo;
    QSerialPort serial(echo.portPath());
    serial.setBaudRate(kBaud);
    if (!serial.open(QIODevice::ReadWrite))
        qFatal("floor port: %s", qPrintable(serial.errorString()));
    const QByteArray block(replyLength, '\x5A');
    QByteArray received;
    RoundTrips trips([&] {
        received.clear();
        serial.write(block);
    });
    QObject::connect(&serial, &QSerialPort::readyRead, [&] {
        received += serial.readAll();
        if (received.size() >= replyLength)
            trips.done();
    });
    return trips.run();
}

// Prints both figures and returns the ratio of the medians.
double compare(const char *protocol, uint8_t mode, int replyLength)
{
    int failures = 0;
    const Figures engine = summarize(engineRoundTrips(mode, failures));
    const Figures floor = summarize(floorRoundTrips(replyLength));
    std::printf("%-6s engine: n=%d median=%.1f us p99=%.1f us (failed transactions: %d)\n",
                protocol, kTransactions, engine.medianUs, engine.p99Us, failures);
    std::printf("%-6s floor:  n=%d median=%.1f us p99=%.1f us (echo of %d bytes)\n", protocol,
                kTransactions, floor.medianUs, floor.p99Us, replyLength);
    const double ratio = engine.medianUs / floor.medianUs;
    std::printf("%-6s ratio %.2f\n", protocol, ratio);
    return ratio;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // GetVal replies: 10 bytes in the native protocol, 9 in Modbus.
    const double native = compare("native", kProtocolNative, 10);
    const double modbus = compare("modbus", kProtocolModbus, 9);
    std::printf("ratio=%.2f\n", std::max(native, modbus));
    return 0;
}
