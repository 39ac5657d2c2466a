// CPU time and resident memory of the whole program while its readings page polls three
// parameters. The simulator runs as a process of its own so that its work is not counted; its
// memory is reported apart, for it must stay flat too.
//
//   bench_polling [seconds] [interval ms] [monitor|cli]     defaults: 60 s at 500 ms
//
// With "monitor" the line monitor window is open, and the line trace starts full (as after the
// better part of an hour at 10 ms), so that the run shows the memory once the ring is at its bound.
// With "cli" pultimo-cli polls instead of the window, and its memory is the figure: nothing there
// shows the line trace, so nothing of it may be kept.

#include "linemonitor.h"
#include "linetrace.h"
#include "pollingwindow.h"
#include "simulatorprocess.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kDefaultSeconds = 60;
constexpr int kDefaultIntervalMs = 500;
constexpr uint16_t kSimulatorAddress = 1; // indicator-sim's default

int argument(const QStringList &arguments, int index, int fallback)
{
    if (arguments.size() <= index)
        return fallback;
    bool ok = false;
    const int value = arguments.at(index).toInt(&ok);
    if (!ok || value < 1)
        qFatal("not a positive whole number: %s", qPrintable(arguments.at(index)));
    return value;
}

// VmRSS of a process (by default this one) in kB.
long residentKb(const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Opens the line monitor from the main window and fills the trace to its bound with records of
// the size polling makes, each with frames of its own.
void openFullMonitor(Tz &window)
{
    window.findChild<QAbstractButton *>(QStringLiteral("monitorButton"))->click();
    LineMonitor *monitor = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        monitor = monitor ? monitor : qobject_cast<LineMonitor *>(widget);
    if (!monitor)
        qFatal("no line monitor");
    LineTrace &trace = monitor->trace();
    if (trace.size() == 0)
        qFatal("no record in the trace yet");
    const TraceRecord sample = trace.at(0);
    for (int i = 0; i < trace.capacity(); ++i) {
        TraceRecord record = sample;
        record.request = QByteArray(sample.request.constData(), sample.request.size());
        record.reply = QByteArray(sample.reply.constData(), sample.reply.size());
        trace.append(record);
    }
    QCoreApplication::processEvents();
}

constexpr int kResidentSamples = 10;

// Polls for `seconds`; returns the resident memory of `process` at the end of each tenth of that
// time.
QStringList runFor(int seconds, const QString &process = QStringLiteral("self"))
{
    QStringList resident;
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        resident << QString::number(residentKb(process));
        if (resident.size() == kResidentSamples)
            loop.quit();
    });
    sample.start(seconds * 1000 / kResidentSamples);
    loop.exec();
    return resident;
}

// pultimo-cli polls the three parameters; its readings are counted and dropped.
int runCli(const QString &link, int seconds, int intervalMs)
{
    QTemporaryDir home;
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    cli.setProcessEnvironment(environment);
    long readings = 0;
    QObject::connect(&cli, &QProcess::readyReadStandardOutput,
                     [&] { readings += cli.readAllStandardOutput().count('\n'); });
    cli.start(QStringLiteral(PULTIMO_CLI),
              {"--port", link, "--protocol", "ks", "--address", QString::number(kSimulatorAddress),
               "poll", "--interval", QString::number(intervalMs)});
    if (!cli.waitForStarted())
        qFatal("pultimo-cli did not start: %s", qPrintable(cli.errorString()));
    const QString pid = QString::number(cli.processId());
    // Once it polls: its start-up is no part of the figure.
    while (readings < 10 && cli.state() == QProcess::Running)
        cli.waitForReadyRead(1000);
    const long residentBefore = residentKb(pid);
    const long readingsBefore = readings;
    const QStringList resident = runFor(seconds, pid);
    const long residentAfter = residentKb(pid);
    cli.terminate();
    cli.waitForFinished();
    std::printf("cli polling duration: %d s\n", seconds);
    std::printf("cli polling interval: %d ms\n", intervalMs);
    std::printf("cli polling readings: %ld\n", readings - readingsBefore);
    std::printf("cli polling rss at start: %ld kB\n", residentBefore);
    std::printf("cli polling rss at end: %ld kB\n", residentAfter);
    std::printf("cli polling rss growth: %ld kB\n", residentAfter - residentBefore);
    std::printf("cli polling rss by tenths: %s kB\n", qPrintable(resident.join(' ')));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    preferOffscreen();
    QApplication app(argc, argv);
    const int seconds = argument(app.arguments(), 1, kDefaultSeconds);
    const int intervalMs = argument(app.arguments(), 2, kDefaultIntervalMs);

    QTemporaryDir linkFolder;
    const QString link = linkFolder.filePath(QStringLiteral("ttyLine"));
    SimulatorProcess simulator(link);
    if (app.arguments().value(3) == QLatin1String("cli"))
        return runCli(link, seconds, intervalMs);
    PollingWindow polling(link, intervalMs);
    polling.startReadings(kSimulatorAddress);
    const bool monitor = app.arguments().value(3) == QLatin1String("monitor");
    if (monitor)
        openFullMonitor(polling.window());

    const ExchangeData &data = polling.window().exchangeData();
    const long residentBefore = residentKb();
    const long simulatorBefore = residentKb(simulator.pid());
    const double cpuBefore = cpuSeconds();
    const int requestsBefore = data.RequestCount;
    const QStringList resident = runFor(seconds);
    const double cpu = cpuSeconds() - cpuBefore;
    const long residentAfter = residentKb();
    const long simulatorAfter = residentKb(simulator.pid());

    std::printf("polling duration: %d s\n", seconds);
    std::printf("polling interval: %d ms\n", intervalMs);
    std::printf("line monitor: %s\n", monitor ? "open, trace full from the start" : "closed");
    std::printf("polling requests: %d\n", data.RequestCount - requestsBefore);
    std::printf("polling failed replies: %d\n", data.NoReplyCount + data.CrcErrorCount);
    std::printf("polling cpu: %.3f %% of one core\n", 100.0 * cpu / seconds);
    std::printf("polling rss at start: %ld kB\n", residentBefore);
    std::printf("polling rss at end: %ld kB\n", residentAfter);
    std::printf("polling rss growth: %ld kB\n", residentAfter - residentBefore);
    // Noise levels off; a leak keeps climbing.
    std::printf("polling rss by tenths: %s kB\n", qPrintable(resident.join(' ')));
    std::printf("simulator rss at start: %ld kB\n", simulatorBefore);
    std::printf("simulator rss growth: %ld kB\n", simulatorAfter - simulatorBefore);
    return 0;
}
