// CPU time of the engine parked for 10 s with its port open and nothing on the line.

#include "exchangeengine.h"
#include "pseudoterminal.h"
#include "quietview.h"
#include "serialport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kParkedMs = 10000;

double cpuMs(const timeval &time)
{
    return time.tv_sec * 1e3 + time.tv_usec / 1e3;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    PseudoTerminal line;
    if (!line.open()) {
        std::fprintf(stderr, "bench_idle: %s\n", qPrintable(line.errorString()));
        return 1;
    }
    SerialPort port;
    port.setPort(line.slavePath());
    port.setBaudRate(115200);
    port.Open();
    QuietView view;
    ExchangeEngine engine(port, view, view);

    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    QEventLoop loop;
    QTimer::singleShot(kParkedMs, &loop, &QEventLoop::quit);
    loop.exec();
    getrusage(RUSAGE_SELF, &after);

    // Voluntary context switches count the wake-ups of every thread: none means nothing polls.
    std::printf("idle: %d s parked with the port open, process CPU user=%.1f ms sys=%.1f ms, "
                "wake-ups=%ld\n",
                kParkedMs / 1000, cpuMs(after.ru_utime) - cpuMs(before.ru_utime),
                cpuMs(after.ru_stime) - cpuMs(before.ru_stime), after.ru_nvcsw - before.ru_nvcsw);
    return 0;
}
