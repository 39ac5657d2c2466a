// Round trip of one native reading through a serial server (ser2net on 127.0.0.1, RFC 2217 and
// raw TCP, as ser2net comes and with its segments sent at once) beside the same simulator on its
// own pseudo-terminal, all taken in turns.

#include "benchsupport.h"
#include "exchangeengine.h"
#include "quietview.h"
#include "ser2netserver.h"
#include "serialport.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Each round transacts once on every line, so each line makes 300 transactions; the first kWarmUp
// of them are not sampled, leaving at most 295 samples a line.
constexpr int kRounds = 300;
constexpr int kWarmUp = 5;
constexpr int kBaud = 115200;
// The one parameter number that every GetVal request reads.
constexpr uint8_t kParameter = 1;

// One way to the device: its simulator, the server in front of it if any, and an engine.
struct Line
{
    const char *name;
    IndicatorSimulator simulator;
    std::unique_ptr<Ser2NetServer> server;
    SerialPort port;
    QuietView view;
    std::unique_ptr<ExchangeEngine> engine;
    // Round trips in nanoseconds, the unit summarize expects; it divides by 1e3 to report
    // microseconds.
    std::vector<qint64> samples;
    // Counts every transaction whose outcome is not Good, warm-up ones included.
    int failures = 0;
    // Counts all transactions made, so that transact can tell the warm-up ones apart.
    int transactions = 0;

    // Without a mode the port opens the simulator's pseudo-terminal directly; with one, a server
    // is started on that terminal and the port opens the server's own port name instead. Either
    // start failing ends the benchmark through qFatal.
    Line(const char *lineName, std::optional<Ser2NetServer::Mode> mode,
         Ser2NetServer::Segments segments = Ser2NetServer::Segments::Held)
        : name(lineName)
    {
        if (!simulator.start())
            qFatal("simulator: %s", qPrintable(simulator.errorString()));
        QString portName = simulator.portPath();
        if (mode) {
            server = std::make_unique<Ser2NetServer>();
            if (!server->start(simulator.portPath(), *mode, kBaud, segments))
                qFatal("ser2net: %s", qPrintable(server->errorString()));
            portName = server->portName();
        }
        port.setPort(portName);
        port.setBaudRate(kBaud);
        port.Open();
        // The same QuietView serves as both the status view and the readings view the engine
        // reports to.
        engine = std::make_unique<ExchangeEngine>(port, view, view);
        engine->setProtocolMode(kProtocolNative);
        engine->setAddress(simulator.state().address);
    }

    // Blocks in a nested event loop until the engine reports this one request handled, so only one
    // transaction is ever in flight on a line.
    void transact()
    {
        // Post-increment: transactions 0 to 4 count as warm-up, and the sixth call is the first
        // one sampled.
        const bool warmingUp = transactions++ < kWarmUp;
        QEventLoop loop;
        const auto connection = QObject::connect(
            engine.get(), &ExchangeEngine::transactionHandled, [&](const TraceRecord &record) {
                if (record.outcome != LineOutcome::Good)
                    ++failures;
                else if (!warmingUp)
                    samples.push_back(record.roundTripUs * 1000);
                loop.quit();
            });
        engine->request(TListComand::GetVal, {kParameter});
        loop.exec();
        // The lambda captures the local loop by reference, so it must not outlive this call and
        // fire on a later transaction.
        QObject::disconnect(connection);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    using Mode = Ser2NetServer::Mode;
    constexpr auto kAtOnce = Ser2NetServer::Segments::AtOnce;
    // The pty line must stay first: its median is the baseline that every line's figure is
    // compared with below.
    Line lines[] = {Line("pty", std::nullopt), Line("rfc2217", Mode::Rfc2217),
                    Line("raw", Mode::Raw), Line("rfc2217, nodelay", Mode::Rfc2217, kAtOnce),
                    Line("raw, nodelay", Mode::Raw, kAtOnce)};
    constexpr int kLines = int(std::size(lines));
    // Rotating the start spreads load changes over all lines; with five lines, round 0 starts at
    // the pty and round 1 at rfc2217.
    inTurns(kRounds, kLines, [&](int contender) { lines[contender].transact(); });
    for (Line &line : lines)
        line.engine->shutdown();

    const Figures direct = summarize(lines[0].samples);
    for (Line &line : lines) {
        const Figures figures = summarize(line.samples);
        std::printf("serial server, %s: n=%zu median=%.1f us p99=%.1f us (+%.1f us median beside "
                    "the pty), failures %d, %d bit/s\n",
                    line.name, line.samples.size(), figures.medianUs, figures.p99Us,
                    figures.medianUs - direct.medianUs, line.failures, kBaud);
    }
    return 0;
}
