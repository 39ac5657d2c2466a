// CPU per poll beside a plain C poller. mbpoll (libmodbus's command-line poller), pultimo-cli poll
// and the main window with its readings page shown each poll the simulator for one register pair
// every 10 ms, about a thousand times, taking turns for three rounds in one run. The simulator is a
// process of its own, in Modbus, its replies paced to a line of 115200 bit/s. The figure is the
// poller's process time, user plus system, over its polls: the two command-line programs from their
// start to their end, the window from its first reading on (its start-up is bench-startup's
// figure).
//
//   bench_poll_cpu [polls]          all three, side by side; default 1000 polls a round each
//   bench_poll_cpu window POLLS     the window alone, for a profiler (valgrind --tool=callgrind)

#include "pollingwindow.h"
#include "simulatorprocess.h"

#include <QApplication>
#include <QByteArray>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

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

// Runs a program with its standard output read line by line until `takeLine` returns false; then
// interrupts it as Ctrl-C would, reads on to its end and returns the system's account of its CPU
// time. Its standard error goes to the benchmark's.
class CountedRun
{
public:
    using LineTaker = std::function<bool(const QByteArray &line)>;

    static double run(const QString &program, const QStringList &arguments, const QString &home,
                      const LineTaker &takeLine)
    {
        int output[2];
        if (::pipe(output) != 0)
            qFatal("pipe failed");
        const pid_t pid = ::fork();
        if (pid < 0)
            qFatal("fork failed");
        if (pid == 0)
            execute(program, arguments, home, output);
        ::close(output[1]);
        FILE *lines = ::fdopen(output[0], "r");
        char *line = nullptr;
        size_t capacity = 0;
        bool wanted = true;
        while (::getline(&line, &capacity, lines) > 0) {
            if (wanted && !takeLine(QByteArray(line))) {
                wanted = false;
                ::kill(pid, SIGINT);
            }
        }
        std::free(line);
        std::fclose(lines);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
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
};

QString pultimoCli()
{
    return QStringLiteral(PULTIMO_CLI);
}

// The same request as the others': holding registers 0 and 1, the first parameter's reading.
Result pollWithMbpoll(const QString &link, const QString &home, int polls)
{
    Result result;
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
    result.cpuSeconds = CountedRun::run(
        QStandardPaths::findExecutable(QStringLiteral("mbpoll")), arguments, home,
        [&](const QByteArray &line) { return !line.startsWith("[0]:") || ++result.polls < polls; });
    return result;
}

Result pollWithCli(const QString &link, const QString &home, int polls)
{
    Result result;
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
    bool header = true;
    result.cpuSeconds = CountedRun::run(pultimoCli(), arguments, home, [&](const QByteArray &) {
        if (!std::exchange(header, false))
            ++result.polls;
        return true;
    });
    return result;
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

int main(int argc, char *argv[])
{
    preferOffscreen();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("ttyLine"));
    SimulatorProcess simulator(link, {"--protocol", "mb", "--baud", QString::number(kBaud)});

    if (arguments.value(1) == QLatin1String("window")) {
        print("window", pollWithWindow(link, positive(arguments.value(2))));
        return 0;
    }
    const int polls = arguments.size() > 1 ? positive(arguments.at(1)) : kDefaultPolls;
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        qFatal("mbpoll is not installed (scripts/setup installs it)");
    std::printf("poll cpu: %d rounds of %d polls each, every %d ms, Modbus at %d bit/s\n", kRounds,
                polls, kIntervalMs, kBaud);
    // The pollers take turns, round after round: a burst of the machine's other work then costs
    // one round, not one poller, and the medians leave it out.
    Rounds mbpoll, cli, window;
    for (int round = 1; round <= kRounds; ++round) {
        std::printf("poll cpu round %d\n", round);
        mbpoll.add(pollWithMbpoll(link, folder.path(), polls));
        print("mbpoll", mbpoll.last());
        cli.add(pollWithCli(link, folder.path(), polls));
        print("pultimo-cli", cli.last());
        window.add(pollWithWindow(link, polls));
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
