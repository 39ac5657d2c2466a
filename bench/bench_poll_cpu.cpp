// CPU per poll beside a plain C poller. mbpoll (libmodbus's command-line poller), pultimo-cli poll
// and the main window with its readings page shown each poll a simulator for one register pair
// every 10 ms, about a thousand times, all three at the same time, for three rounds in one run. On
// a shared virtual machine a poll's cost swings severalfold from one minute to the next; side by
// side, each swing falls on all three. Each simulator is a process of its own, in Modbus, its
// replies paced to a line of 115200 bit/s. The figure is the poller's process time, user plus
// system, over its polls: the two command-line programs from their start to their end, the window
// from its first reading on (its start-up is bench-startup's figure).
//
//   bench_poll_cpu [polls]          all three, side by side; default 1000 polls a round each
//   bench_poll_cpu window POLLS     the window alone, for a profiler (valgrind --tool=callgrind)

#include "pollingwindow.h"
#include "simulatorprocess.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kDefaultPolls = 1000;
constexpr int kRounds = 3;
constexpr int kIntervalMs = 10;
constexpr int kBaud = 115200;
constexpr uint16_t kAddress = 1; // indicator-sim's default
constexpr int kPollLimitMs = 10 * kIntervalMs;

int positive(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        qFatal("not a positive whole number: %s", qPrintable(text));
    return value;
}

struct Result
{
    int polls = 0;
    double cpuSeconds = 0;

    double perPollUs() const { return polls > 0 ? 1e6 * cpuSeconds / polls : 0; }
};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One poller's results, a round each.
struct Rounds
{
    std::vector<Result> results;

    void add(const Result &result) { results.push_back(result); }
    const Result &last() const { return results.back(); }
    // The round of the median figure per poll.
    Result median() const
    {
        std::vector<Result> sorted = results;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Result &a, const Result &b) { return a.perPollUs() < b.perPollUs(); });
        return sorted[sorted.size() / 2];
    }
};

// A poller run as a child process: its standard output is read line by line as it comes, until
// `takeLine` returns false; then it is interrupted as Ctrl-C would, and its output read on to its
// end. Its standard error goes to the benchmark's.
class PollerProcess
{
public:
    using LineTaker = std::function<bool(const QByteArray &line)>;

    PollerProcess(const PollerProcess &) = delete;
    PollerProcess &operator=(const PollerProcess &) = delete;

    PollerProcess(const QString &program, const QStringList &arguments, const QString &home,
                  LineTaker takeLine)
        : m_takeLine(std::move(takeLine))
    {
        int output[2];
        if (::pipe(output) != 0)
            qFatal("pipe failed");
        m_pid = ::fork();
        if (m_pid < 0)
            qFatal("fork failed");
        if (m_pid == 0)
            execute(program, arguments, home, output);
        ::close(output[1]);
        m_output = output[0];
    }

    int output() const { return m_output; }

    // Reads what the poller has written; false once it has closed its output.
    bool readSome()
    {
        char buffer[4096];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        m_pending.append(buffer, count);
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QByteArray line = m_pending.left(end + 1);
            m_pending.remove(0, end + 1);
            if (!m_takeLine(line))
                interrupt();
        }
        return true;
    }

    // Ends the poller as Ctrl-C would; once is enough.
    void interrupt()
    {
        if (!std::exchange(m_interrupted, true))
            ::kill(m_pid, SIGINT);
    }

    // Waits for the poller's end; returns the system's account of its CPU time.
    double finish()
    {
        ::close(m_output);
        int status = 0;
        rusage usage{};
        ::wait4(m_pid, &status, 0, &usage);
        return cpuSeconds(usage);
    }

private:
    [[noreturn]] static void execute(const QString &program, const QStringList &arguments,
                                     const QString &home, const int output[2])
    {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        // A configuration of its own: the operator's setup.cfg plays no part.
        ::setenv("HOME", home.toLocal8Bit().constData(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
        std::vector<QByteArray> owned{program.toLocal8Bit()};
        for (const QString &argument : arguments)
            owned.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &argument : owned)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }

    pid_t m_pid = -1;
    int m_output = -1;
    QByteArray m_pending;
    LineTaker m_takeLine;
    bool m_interrupted = false;
};

// Reads the pollers' output as it comes until each of them has closed it. A poller that has not
// done so within `limitMs` (a silent line: mbpoll then retries for ever) ends the benchmark.
void readUntilAllEnd(const std::vector<PollerProcess *> &pollers, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    std::vector<pollfd> outputs;
    for (const PollerProcess *poller : pollers)
        outputs.push_back({poller->output(), POLLIN, 0});
    for (size_t open = pollers.size(); open > 0;) {
        const int ready = ::poll(outputs.data(), outputs.size(), int(deadline.remainingTime()));
        if (ready < 0 && errno != EINTR)
            qFatal("poll failed");
        if (ready == 0) {
            for (PollerProcess *poller : pollers)
                poller->interrupt();
            qFatal("the pollers did not finish within %d ms", limitMs);
        }
        for (size_t i = 0; i < outputs.size(); ++i) {
            if (outputs[i].revents == 0)
                continue;
            if (!pollers[i]->readSome()) {
                outputs[i].fd = -1; // poll() passes over it from now on
                --open;
            }
        }
    }
}

// The same request as the others': holding registers 0 and 1, the first parameter's reading.
// Every reading it printed counts, also those it flushes when interrupted.
PollerProcess startMbpoll(const QString &link, const QString &home, int polls, Result &result)
{
    const QStringList arguments{"-m",
                                "rtu",
                                "-a",
                                QString::number(kAddress),
                                "-b",
                                QString::number(kBaud),
                                "-P",
                                "none",
                                "-t",
                                "4",
                                "-0",
                                "-r",
                                "0",
                                "-c",
                                "2",
                                "-l",
                                QString::number(kIntervalMs),
                                link};
    return PollerProcess(QStandardPaths::findExecutable(QStringLiteral("mbpoll")), arguments, home,
                         [&result, polls](const QByteArray &line) {
                             if (line.startsWith("[0]:"))
                                 ++result.polls;
                             return result.polls < polls;
                         });
}

PollerProcess startCli(const QString &link, const QString &home, int polls, Result &result)
{
    const QStringList arguments{"--port",
                                link,
                                "--baud",
                                QString::number(kBaud),
                                "--protocol",
                                "mb",
                                "--address",
                                QString::number(kAddress),
                                "poll",
                                "--params",
                                "1",
                                "--interval",
                                QString::number(kIntervalMs),
                                "--count",
                                QString::number(polls)};
    // Every line but the header is a reading; the program ends after the last.
    return PollerProcess(QStringLiteral(PULTIMO_CLI), arguments, home,
                         [&result, header = true](const QByteArray &) mutable {
                             if (!std::exchange(header, false))
                                 ++result.polls;
                             return true;
                         });
}

// The window is this program again, in a process of its own that reports its figure: its start-up
// is left out, as it cannot be from outside.
PollerProcess startWindow(const QString &home, int polls, Result &result)
{
    const QStringList arguments{QStringLiteral("window"), QString::number(polls)};
    return PollerProcess(QCoreApplication::applicationFilePath(), arguments, home,
                         [&result](const QByteArray &line) {
                             std::sscanf(line.constData(), "poll cpu window polls=%d cpu=%lf",
                                         &result.polls, &result.cpuSeconds);
                             return true;
                         });
}

struct RoundResults
{
    Result mbpoll;
    Result cli;
    Result window;
};

// The two command-line pollers' lines; the window's process simulates a line of its own.
struct Lines
{
    QString mbpoll;
    QString cli;
};

// One round: the three pollers at the same time, each on a line of its own, so that whatever else
// the machine does meanwhile falls on all three alike.
RoundResults pollSideBySide(const Lines &lines, const QString &home, int polls)
{
    RoundResults results;
    PollerProcess window = startWindow(home, polls, results.window);
    PollerProcess mbpoll = startMbpoll(lines.mbpoll, home, polls, results.mbpoll);
    PollerProcess cli = startCli(lines.cli, home, polls, results.cli);
    // The window's start-up comes on top of its polls.
    readUntilAllEnd({&window, &mbpoll, &cli}, polls * kPollLimitMs + PollingWindow::kSettleMs);
    window.finish();
    results.mbpoll.cpuSeconds = mbpoll.finish();
    results.cli.cpuSeconds = cli.finish();
    return results;
}

// The window as the operator runs it: the readings page shown, all three parameters polled.
Result pollWithWindow(const QString &link, int polls)
{
    PollingWindow polling(link, kIntervalMs, {kProtocolModbus, kBaud});
    polling.startReadings(kAddress);
    const ExchangeData &data = polling.window().exchangeData();
    const int first = data.RequestCount;
    const double before = cpuSeconds();
    if (!waitUntil([&] { return data.RequestCount - first >= polls; }, polls * kPollLimitMs))
        qFatal("the window polled too few values");
    Result result;
    result.cpuSeconds = cpuSeconds() - before;
    result.polls = data.RequestCount - first;
    return result;
}

void print(const char *name, const Result &result)
{
    std::printf("poll cpu %-12s polls=%d cpu=%.3f s cpu_per_poll_us=%.1f\n", name, result.polls,
                result.cpuSeconds, result.perPollUs());
}

// The median of the rounds' ratios: each round's pollers ran under the same load.
void printRatio(const char *name, const Rounds &rounds, const Rounds &mbpoll, double goal)
{
    std::vector<double> ratios;
    for (size_t round = 0; round < rounds.results.size(); ++round)
        ratios.push_back(rounds.results[round].perPollUs() / mbpoll.results[round].perPollUs());
    std::printf("poll cpu ratio %s/mbpoll=%.2f (goal <= %.1f; median of %zu rounds)\n", name,
                medianOf(ratios), goal, ratios.size());
}

} // namespace

QStringList simulatorOptions()
{
    return {"--protocol", "mb", "--baud", QString::number(kBaud)};
}

int main(int argc, char *argv[])
{
    preferOffscreen();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTemporaryDir folder;

    if (arguments.value(1) == QLatin1String("window")) {
        const QString link = folder.filePath(QStringLiteral("ttyWindow"));
        SimulatorProcess simulator(link, simulatorOptions());
        print("window", pollWithWindow(link, positive(arguments.value(2))));
        return 0;
    }
    const int polls = arguments.size() > 1 ? positive(arguments.at(1)) : kDefaultPolls;
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        qFatal("mbpoll is not installed (scripts/setup installs it)");
    const Lines lines{folder.filePath(QStringLiteral("ttyMbpoll")),
                      folder.filePath(QStringLiteral("ttyCli"))};
    SimulatorProcess mbpollSimulator(lines.mbpoll, simulatorOptions());
    SimulatorProcess cliSimulator(lines.cli, simulatorOptions());
    std::printf("poll cpu: %d rounds of %d polls each, every %d ms, Modbus at %d bit/s, "
                "the three pollers side by side\n",
                kRounds, polls, kIntervalMs, kBaud);
    Rounds mbpoll, cli, window;
    for (int round = 1; round <= kRounds; ++round) {
        std::printf("poll cpu round %d\n", round);
        std::fflush(stdout);
        const RoundResults results = pollSideBySide(lines, folder.path(), polls);
        mbpoll.add(results.mbpoll);
        print("mbpoll", mbpoll.last());
        cli.add(results.cli);
        print("pultimo-cli", cli.last());
        window.add(results.window);
        print("window", window.last());
    }
    std::printf("poll cpu medians of %d rounds\n", kRounds);
    print("mbpoll", mbpoll.median());
    print("pultimo-cli", cli.median());
    print("window", window.median());
    printRatio("pultimo-cli", cli, mbpoll, 1.5);
    printRatio("window", window, mbpoll, 3.0);
    return 0;
}
