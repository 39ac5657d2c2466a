// Round trip of the exchange engine (Query written, the reply read by the worker, its step run on
// the main thread) beside its floor, a bare QSerialPort that writes the same request the same way
// and waits for the whole reply, and in Modbus beside a libmodbus master reading the same
// registers. The engine runs twice: alone, and watched by the line monitor's model as when the
// monitor window is open. All of them talk to one simulator over one pseudo-terminal, in rounds
// whose order turns, so that the machine's changing load falls on each of them alike.

#include "benchsupport.h"
#include "exchangeengine.h"
#include "linetracemodel.h"
#include "quietview.h"
#include "serialport.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <modbus/modbus.h> // libmodbus's; the protocol's own modbus.h shares the plain name
#include <vector>

namespace {

constexpr int kRounds = 10;
constexpr int kPerRound = 300;
constexpr int kWarmUp = 20; // first transactions of every round, not counted
constexpr int kBaud = 115200;
constexpr int kParameter = 1;
constexpr int kWriteTimeoutMs = 1000;

// What one variant measured: each round trip, and each round's transactions per second, from
// the first counted transaction's start to the last one's end.
struct Series
{
    std::vector<qint64> samples;
    std::vector<double> roundRates;
    int failures = 0;

    void add(const Series &round)
    {
        samples.insert(samples.end(), round.samples.begin(), round.samples.end());
        roundRates.insert(roundRates.end(), round.roundRates.begin(), round.roundRates.end());
        failures += round.failures;
    }
    void closeRound(std::size_t counted, qint64 wallNs)
    {
        roundRates.push_back(counted * 1e9 / wallNs);
    }
    // The median round: a round stalled by the machine's other work does not drag it down.
    double perSecond() const
    {
        std::vector<double> rates = roundRates;
        std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
        return rates[rates.size() / 2];
    }
};

// Drives one transaction after the other from the event loop and times each: `send` starts one,
// done() ends it, failed() drops it.
class RoundTrips
{
public:
    explicit RoundTrips(std::function<void()> send)
        : m_send(std::move(send))
    {}

    Series run()
    {
        m_clock.start();
        queueNext();
        m_loop.exec();
        return m_series;
    }

    void done()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_completed++ >= kWarmUp)
            m_series.samples.push_back(now - m_start);
        if (m_completed < kWarmUp + kPerRound) {
            queueNext();
            return;
        }
        m_series.closeRound(m_series.samples.size(), now - m_firstCounted);
        m_loop.quit();
    }

    void failed()
    {
        ++m_series.failures;
        queueNext();
    }

private:
    // From the event loop, so that the step that ended one transaction has returned first.
    void queueNext()
    {
        QMetaObject::invokeMethod(
            &m_loop,
            [this] {
                m_start = m_clock.nsecsElapsed();
                if (m_completed == kWarmUp)
                    m_firstCounted = m_start;
                m_send();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> m_send;
    QEventLoop m_loop;
    QElapsedTimer m_clock;
    qint64 m_start = 0;
    qint64 m_firstCounted = 0;
    int m_completed = 0;
    Series m_series;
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

// The simulator and what every variant sends it: GetVal of one parameter.
struct Line
{
    IndicatorSimulator &simulator;
    uint8_t protocol;
    QByteArray request;
    int replyLength;
};

Line lineFor(IndicatorSimulator &simulator, uint8_t protocol)
{
    simulator.setProtocol(protocol);
    TQuery query;
    query.Adr = simulator.state().address;
    query.SetName(TListComand::GetVal);
    query.Push(kParameter);
    RequestBuffer buffer{};
    buildRequest(query, buffer, protocol);
    return {simulator, protocol,
            QByteArray(reinterpret_cast<const char *>(buffer.data()), query.LengthOut),
            query.LengthIn};
}

Series engineRound(const Line &line, bool monitored)
{
    SerialPort port;
    port.setPort(line.simulator.portPath());
    port.setBaudRate(kBaud);
    port.Open();
    QuietView view;
    ExchangeEngine engine(port, view, view);
    engine.setProtocolMode(line.protocol);
    engine.setAddress(line.simulator.state().address);
    RoundTrips trips([&] { engine.request(TListComand::GetVal, {kParameter}); });
    TimingHandler handler(trips);
    engine.setReplyHandler(&handler);
    view.onError = [&] { trips.failed(); };
    std::unique_ptr<LineTraceModel> monitor;
    if (monitored)
        monitor = std::make_unique<LineTraceModel>(engine.trace());
    const Series series = trips.run();
    engine.shutdown();
    return series;
}

Series unwatchedEngineRound(const Line &line)
{
    return engineRound(line, false);
}

Series monitoredEngineRound(const Line &line)
{
    return engineRound(line, true);
}

// Writes as SerialPort::Write does: the block, a flush, then waiting while bytes are left.
Series floorRound(const Line &line)
{
    QSerialPort serial(line.simulator.portPath());
    serial.setBaudRate(kBaud);
    if (!serial.open(QIODevice::ReadWrite))
        qFatal("floor port: %s", qPrintable(serial.errorString()));
    QByteArray received;
    RoundTrips trips([&] {
        received.clear();
        serial.write(line.request);
        serial.flush();
        while (serial.bytesToWrite() > 0 && serial.waitForBytesWritten(kWriteTimeoutMs)) {
        }
    });
    QObject::connect(&serial, &QSerialPort::readyRead, [&] {
        received += serial.readAll();
        if (received.size() >= line.replyLength)
            trips.done();
    });
    return trips.run();
}

// A libmodbus master in its own blocking loop, reading the two registers of the value.
Series peerRound(const Line &line)
{
    const std::unique_ptr<modbus_t, decltype(&modbus_free)> master(
        modbus_new_rtu(line.simulator.portPath().toLocal8Bit().constData(), kBaud, 'N', 8, 1),
        &modbus_free);
    if (!master || modbus_set_slave(master.get(), line.simulator.state().address) != 0 ||
        modbus_connect(master.get()) != 0)
        qFatal("libmodbus: %s", modbus_strerror(errno));
    const int firstRegister = (kParameter - 1) * 4;
    uint16_t registers[2];
    Series series;
    QElapsedTimer clock;
    clock.start();
    qint64 firstCounted = 0;
    for (int i = 0; i < kWarmUp + kPerRound; ++i) {
        const qint64 start = clock.nsecsElapsed();
        if (i == kWarmUp)
            firstCounted = start;
        if (modbus_read_registers(master.get(), firstRegister, 2, registers) != 2) {
            ++series.failures;
            continue;
        }
        if (i >= kWarmUp)
            series.samples.push_back(clock.nsecsElapsed() - start);
    }
    series.closeRound(series.samples.size(), clock.nsecsElapsed() - firstCounted);
    modbus_close(master.get());
    return series;
}

using Variant = Series (*)(const Line &);

struct Contender
{
    const char *name;
    Variant run;
    Series series;
};

// Each contender must have put exactly the engine's request on the line, and nothing else.
void runRounds(const Line &line, std::vector<Contender> &contenders)
{
    inTurns(kRounds, int(contenders.size()), [&](int index) {
        Contender &contender = contenders[index];
        line.simulator.clearReceived();
        contender.series.add(contender.run(line));
        const QByteArrayList frames = line.simulator.receivedFrames();
        if (std::any_of(frames.begin(), frames.end(),
                        [&](const QByteArray &frame) { return frame != line.request; }))
            qFatal("%s sent other frames than the engine's request", contender.name);
    });
}

void print(const char *protocol, const Contender &contender)
{
    const Figures figures = summarize(contender.series.samples);
    std::printf("%-6s %-7s n=%zu median=%.1f us p99=%.1f us (failed transactions: %d)\n", protocol,
                contender.name, contender.series.samples.size(), figures.medianUs, figures.p99Us,
                contender.series.failures);
}

double medianRatio(const std::vector<Contender> &contenders, int index = 0, int base = 1)
{
    return summarize(contenders[index].series.samples).medianUs /
           summarize(contenders[base].series.samples).medianUs;
}

// Runs and prints one protocol's contenders, the engine first and its floor second; returns them
// for the closing lines.
std::vector<Contender> compare(IndicatorSimulator &simulator, const char *protocol, uint8_t mode,
                               bool withPeer)
{
    std::vector<Contender> contenders{{"engine:", unwatchedEngineRound, {}},
                                      {"floor:", floorRound, {}},
                                      {"monitor:", monitoredEngineRound, {}}};
    if (withPeer)
        contenders.push_back({"peer:", peerRound, {}});
    runRounds(lineFor(simulator, mode), contenders);
    for (const Contender &contender : contenders)
        print(protocol, contender);
    std::printf("%-6s ratio %.2f\n", protocol, medianRatio(contenders));
    std::printf("%-6s monitor/engine %.3f\n", protocol, medianRatio(contenders, 2, 0));
    return contenders;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    IndicatorSimulator simulator;
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    std::printf("roundtrip: %d rounds of %d transactions per contender, %d bit/s, peer libmodbus "
                "%s\n",
                kRounds, kPerRound, kBaud, LIBMODBUS_VERSION_STRING);
    const auto native = compare(simulator, "native", kProtocolNative, false);
    const auto modbus = compare(simulator, "modbus", kProtocolModbus, true);
    std::printf("engine_tps=%.0f\n", modbus[0].series.perSecond());
    std::printf("peer_tps=%.0f\n", modbus[3].series.perSecond());
    std::printf("ratio=%.2f\n", std::max(medianRatio(native), medianRatio(modbus)));
    return 0;
}
