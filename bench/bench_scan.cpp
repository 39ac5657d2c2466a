// Line scan through the service library on the simulator, every device replying at its own
// speed: the time until one device at an unknown speed and protocol is found, and a sweep of 247
// addresses at 115200 bit/s after two devices garbled the discovery answer.

#include "linescanner.h"
#include "linesession.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace {

const QList<int> kAllSpeeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kRuns = 3;

struct Timing
{
    double firstFoundS = -1;
    double finishedS = 0;
    int found = 0;
};

Timing scanOnce(const QStringList &specs, const ScanPlan &plan)
{
    IndicatorSimulator simulator;
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    QList<LineDevice> devices;
    for (const QString &spec : specs)
        devices << *LineDevice::fromSpec(spec);
    simulator.setDevices(devices);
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const ScanPlan everything{kAllSpeeds, {kProtocolNative, kProtocolModbus}, 1, 247, 20};
    std::printf("line scan, margin %d ms over three wire times\n", everything.marginMs);
    report("one device, ks at 1200 (first tried)", {"ks:7@1200"}, everything);
    report("one device, mb at 9600", {"mb:7@9600"}, everything);
    report("one device, mb at 115200 (last tried)", {"mb:7@115200"}, everything);
    report("silent line, 8 speeds x 2 protocols", {"mb:7@300"}, everything);
    const ScanPlan sweep{{115200}, {kProtocolNative}, 1, 247, 20};
    report("sweep of 247 addresses at 115200, ks", {"ks:40@115200", "ks:200@115200"}, sweep);
    return 0;
}
