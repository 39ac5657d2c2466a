// Line scan through the service library on the simulator, every device replying at its own
// speed: the time until one device at an unknown speed and protocol is found, a sweep of 247
// addresses at 115200 bit/s after two devices garbled the discovery answer, and how often a scan
// of three units misses one on a clean line and on a machine with a busy loop on each core.

#include "linescanner.h"
#include "linesession.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QList<int> kAllSpeeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kRuns = 3;

constexpr int kReliabilityRuns = 20;

// A busy loop on each core while it lives, as other engineers' builds make on a shared machine.
class BusyMachine
{
public:
    BusyMachine()
    {
        for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency()); ++core)
            m_loops.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread &loop : m_loops)
            loop.join();
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
};

struct Timing
{
    double firstFoundS = -1;
    double finishedS = 0;
    int found = 0;
};

Timing scanOnce(const QStringList &specs, const ScanPlan &plan, const Faults &faults = {})
{
    IndicatorSimulator simulator;
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    QList<LineDevice> devices;
    for (const QString &spec : specs)
        devices << *LineDevice::fromSpec(spec);
    simulator.setDevices(devices);
    simulator.setFaults(faults);
    LineSession session({simulator.portPath(), 9600, kProtocolModbus, 1});
    session.open();
    LineScanner scanner(session);
    Timing timing;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&scanner, &LineScanner::found, [&](const FoundDevice &) {
        if (timing.found++ == 0)
            timing.firstFoundS = clock.nsecsElapsed() / 1e9;
    });
    QObject::connect(&scanner, &LineScanner::finished, &loop, &QEventLoop::quit);
    clock.start();
    scanner.start(plan);
    loop.exec();
    timing.finishedS = clock.nsecsElapsed() / 1e9;
    return timing;
}

void report(const char *what, const QStringList &specs, const ScanPlan &plan)
{
    double worstFirst = -1;
    double worstEnd = 0;
    int found = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Timing timing = scanOnce(specs, plan);
        worstFirst = std::max(worstFirst, timing.firstFoundS);
        worstEnd = std::max(worstEnd, timing.finishedS);
        found = timing.found;
    }
    const QString first =
        worstFirst < 0 ? QStringLiteral("     -") : QString::asprintf("%6.2f", worstFirst);
    std::printf("%-44s found %d  first after %s s  whole scan %6.2f s  (worst of %d)\n", what,
                found, qPrintable(first), worstEnd, kRuns);
    std::fflush(stdout);
}

struct Reliability
{
    int missed = 0; // scans that did not find every unit
    double medianS = 0;
    double worstS = 0;
};

Reliability scanRepeatedly(const QStringList &specs, const ScanPlan &plan, const Faults &faults)
{
    Reliability result;
    QList<double> times;
    for (int run = 0; run < kReliabilityRuns; ++run) {
        const Timing timing = scanOnce(specs, plan, faults);
        times << timing.finishedS;
        result.missed += timing.found < specs.size() ? 1 : 0;
    }
    std::sort(times.begin(), times.end());
    result.medianS = times[times.size() / 2];
    result.worstS = times.last();
    return result;
}

QString described(const Reliability &r)
{
    return QString::asprintf("missed %d of %d, median %5.2f s, worst %5.2f s", r.missed,
                             kReliabilityRuns, r.medianS, r.worstS);
}

// The same scan on a clean line and behind an adapter with a 16 ms latency timer.
void reportMisses(const char *what, const QStringList &specs, const ScanPlan &plan, bool busy)
{
    std::unique_ptr<BusyMachine> machine = busy ? std::make_unique<BusyMachine>() : nullptr;
    Faults latency;
    latency.latencyMs = LineScanner::kAdapterLatencyMs;
    const Reliability clean = scanRepeatedly(specs, plan, {});
    const Reliability late = scanRepeatedly(specs, plan, latency);
    std::printf("%-40s clean: %s | latency %d ms: %s\n", what, qPrintable(described(clean)),
                latency.latencyMs, qPrintable(described(late)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const ScanPlan everything{kAllSpeeds, {kProtocolNative, kProtocolModbus}, 1, 247, 20};
    std::printf(
        "line scan, margin %d ms and %d ms for an adapter's latency over three wire times\n",
        everything.marginMs, LineScanner::kLatencyAllowanceMs);
    report("one device, ks at 1200 (first tried)", {"ks:7@1200"}, everything);
    report("one device, mb at 9600", {"mb:7@9600"}, everything);
    report("one device, mb at 115200 (last tried)", {"mb:7@115200"}, everything);
    report("silent line, 8 speeds x 2 protocols", {"mb:7@300"}, everything);
    const ScanPlan sweep{{115200}, {kProtocolNative}, 1, 247, 20};
    report("sweep of 247 addresses at 115200, ks", {"ks:40@115200", "ks:200@115200"}, sweep);

    // The margin alone, as before the latency allowance: what the allowance costs.
    ScanPlan marginOnly = everything;
    marginOnly.marginMs -= LineScanner::kLatencyAllowanceMs;
    ScanPlan sweepMarginOnly = sweep;
    sweepMarginOnly.marginMs -= LineScanner::kLatencyAllowanceMs;
    std::printf("without the latency allowance\n");
    report("silent line, 8 speeds x 2 protocols", {"mb:7@300"}, marginOnly);
    report("sweep of 247 addresses at 115200, ks", {"ks:40@115200", "ks:200@115200"},
           sweepMarginOnly);

    // Two native units garble both discoveries (the Modbus one too): two sweeps.
    std::printf("%d scans each\n", kReliabilityRuns);
    const QStringList three = {"ks:5@19200", "ks:9@19200", "mb:12@19200"};
    const ScanPlan bar{{19200}, {kProtocolNative, kProtocolModbus}, 1, 16, 20};
    reportMisses("three units at 19200, addresses 1-16", three, bar, false);
    reportMisses("the same, a busy loop on each core", three, bar, true);
    return 0;
}
