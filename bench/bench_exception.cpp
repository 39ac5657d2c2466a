// Round trip of a request that a Modbus device refuses: the simulator answers every request with
// an exception, and the engine's round trip runs from the request written to the exception's step
// on the main thread.

#include "benchsupport.h"
#include "exchangeengine.h"
#include "quietview.h"
#include "serialport.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <vector>

namespace {

constexpr int kTransactions = 40;
constexpr int kWarmUp = 3;
constexpr int kBaud = 115200;
constexpr uint8_t kParameter = 1;
// Illegal data address: refused readings are counted, no box is shown.
constexpr uint8_t kRefusal = 2;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    IndicatorSimulator simulator;
    DeviceState state = simulator.state();
    state.protocol = kProtocolModbus;
    state.refusalCode = kRefusal;
    simulator.setState(state);
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));

    SerialPort port;
    port.setPort(simulator.portPath());
    port.setBaudRate(kBaud);
    port.Open();
    QuietView view;
    ExchangeEngine engine(port, view, view);
    engine.setProtocolMode(kProtocolModbus);
    engine.setAddress(state.address);

    std::vector<qint64> samples;
    int others = 0;
    QEventLoop loop;
    QObject::connect(&engine, &ExchangeEngine::transactionHandled, [&](const TraceRecord &record) {
        if (record.outcome == LineOutcome::ModbusException && record.exceptionCode == kRefusal)
            samples.push_back(record.roundTripUs * 1000);
        else
            ++others;
        loop.quit();
    });
    for (int i = 0; i < kWarmUp + kTransactions; ++i) {
        engine.request(TListComand::GetVal, {kParameter});
        loop.exec();
    }
    engine.shutdown();

    if (samples.size() <= std::size_t(kWarmUp))
        qFatal("the device's exceptions were not taken (other outcomes: %d)", others);
    samples.erase(samples.begin(), samples.begin() + kWarmUp);
    const Figures figures = summarize(samples);
    std::printf("exception: n=%zu median=%.1f us p99=%.1f us (other outcomes: %d), %d bit/s\n",
                samples.size(), figures.medianUs, figures.p99Us, others, kBaud);
    return 0;
}
