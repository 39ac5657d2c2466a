// Time from the start of a discovery to its result, through the engine on the simulator: for a
// Modbus device one native time-out plus the Modbus round trip, for a silent line two time-outs.

#include "benchsupport.h"
#include "exchangeengine.h"
#include "quietview.h"
#include "serialport.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 15;

// Ends a run when the discovery reply reaches the main thread.
class ResultHandler : public ReplyHandler
{
public:
    void Update() override { onReply(); }

    std::function<void()> onReply;
};

// The engine on the simulator, a Modbus device that answers or a silent line.
class DiscoveryLine
{
public:
    explicit DiscoveryLine(bool silent)
    {
        m_simulator.setProtocol(kProtocolModbus);
        m_simulator.setSilent(silent);
        if (!m_simulator.start())
            qFatal("simulator: %s", qPrintable(m_simulator.errorString()));
        m_port.setPort(m_simulator.portPath());
        m_port.Open();
        m_engine = std::make_unique<ExchangeEngine>(m_port, m_view, m_view);
        m_engine->setReplyHandler(&m_handler);
        m_handler.onReply = [this] { m_loop.quit(); };
        m_view.onError = [this] {
            ++m_errorBoxes;
            m_loop.quit();
        };
    }
    ~DiscoveryLine() { m_engine->shutdown(); }

    // Nanoseconds from the click to the result, one entry per run.
    std::vector<qint64> run()
    {
        std::vector<qint64> ns;
        QElapsedTimer clock;
        for (int run = 0; run < kRuns; ++run) {
            clock.start();
            m_engine->steps().StartDiscovery();
            // Returns once the step that ended the run is over.
            m_loop.exec();
            ns.push_back(clock.nsecsElapsed());
        }
        return ns;
    }

    int errorBoxes() const { return m_errorBoxes; }

private:
    IndicatorSimulator m_simulator;
    SerialPort m_port;
    QuietView m_view;
    ResultHandler m_handler;
    std::unique_ptr<ExchangeEngine> m_engine;
    QEventLoop m_loop;
    int m_errorBoxes = 0;
};

void measure(const char *what, bool silent)
{
    DiscoveryLine line(silent);
    const Figures figures = summarize(line.run());
    std::printf("discovery %-14s n=%d median=%.1f ms (error boxes: %d)\n", what, kRuns,
                figures.medianUs / 1e3, line.errorBoxes());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    measure("Modbus device:", false);
    measure("silent line:", true);
    return 0;
}
