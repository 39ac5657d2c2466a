// indicator-sim: simulated indicators on a pseudo-terminal, one or several on a line, for trying
// the tool without an instrument and for tests that run the tool as a separate process.

#include "simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

// Both ends of the self-pipe; they stay -1 until handleSignals creates it. The handler writes to
// end 1, and the notifier watches end 0.
int g_signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    // A signal number fits in one byte. The result of write is ignored: with O_NONBLOCK a full
    // pipe drops the byte instead of blocking inside the handler.
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// The signals reach the event loop through a self-pipe, the only safe way out of a handler:
// SIGINT and SIGTERM end it, SIGUSR1 runs `nextUnit`.
bool handleSignals(QCoreApplication &app, const std::function<void()> &nextUnit)
{
    // O_NONBLOCK on both ends keeps the handler from blocking, and lets the drain loop below end
    // when the pipe is empty instead of stalling the event loop. O_CLOEXEC keeps the ends out of
    // child processes.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGUSR1})
        ::sigaction(number, &action, nullptr);
    // Parented to the application, so it lives as long as the event loop.
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    // nextUnit is copied into the lambda, while app is captured by reference; the lambda runs only
    // while app exists.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, nextUnit] {
        char number = 0;
        // Drains every pending byte, so signals that arrived together are each handled, in order.
        // Two SIGUSR1 signals therefore replace the units twice.
        while (::read(g_signalPipe[0], &number, 1) == 1) {
            if (number == SIGUSR1)
                nextUnit();
            else
                app.quit();
        }
    });
    return true;
}

// Everything taken from the command line, checked and converted.
struct Options
{
    QString link;
    // Empty: no tap terminal.
    QString tap;
    QList<LineDevice> devices;
    Faults faults;
    // Seed of the fault generator, either given or drawn from std::random_device.
    quint64 seed = 0;
    bool verbose = false;
};

[[noreturn]] void fail(const QString &message)
{
    // Every option error and setup failure ends the program with exit code 2.
    std::fprintf(stderr, "indicator-sim: %s\n", qPrintable(message));
    std::exit(2);
}

double number(const QCommandLineParser &parser, const QString &name, double low, double high)
{
    bool ok = false;
    // QLocale::c() makes "0.5" parse the same whatever the user's locale. Fractional values within
    // range pass, so --parameters 2.7 is accepted and later truncated to 2 by the uint8_t
    // conversion.
    const double value = QLocale::c().toDouble(parser.value(name), &ok);
    if (!ok || value < low || value > high)
        fail(QStringLiteral("--%1 must be a number from %2 to %3").arg(name).arg(low).arg(high));
    return value;
}

// `shape` tells the operator what `form` wants.
QRegularExpressionMatch matchOf(const QString &name, const QString &value,
                                const QRegularExpression &form, const QString &shape)
{
    // fail() does not return, so the return below is reached only on a match.
    QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        fail(QStringLiteral("--%1 must be %2: %3").arg(name, shape, value));
    return match;
}

void setNoiseAfter(const QCommandLineParser &parser, Faults &faults)
{
    if (!parser.isSet("noise-after"))
        return;
    // "8@20" gives 8 noise bytes 20 ms after each reply. With "8" the second capture is empty and
    // toInt gives 0.
    static const QRegularExpression kForm(QStringLiteral(R"(^(\d{1,4})(?:@(\d{1,5}))?$)"));
    const QRegularExpressionMatch match =
        matchOf("noise-after", parser.value("noise-after"), kForm, "N[@MS]");
    faults.noiseAfter = match.captured(1).toInt();
    faults.noiseAfterMs = match.captured(2).toInt(); // at once when not given
}

void setAnswerDelays(const QCommandLineParser &parser, QList<LineDevice> &devices)
{
    // "300" applies to every device, and "12:300" only to devices at address 12. Values are
    // applied in command-line order, so a later value overwrites an earlier one. An address that
    // matches no device is ignored.
    static const QRegularExpression kForm(QStringLiteral(R"(^(?:(\d{1,5}):)?(\d{1,5})$)"));
    for (const QString &value : parser.values("answer-delay")) {
        const QRegularExpressionMatch match = matchOf("answer-delay", value, kForm, "[ADDRESS:]MS");
        const bool everyDevice = match.captured(1).isEmpty();
        for (LineDevice &device : devices) {
            if (everyDevice || device.state.address == match.captured(1).toInt())
                device.answerDelayMs = match.captured(2).toInt();
        }
    }
}

void setAnswersAs(const QCommandLineParser &parser, QList<LineDevice> &devices)
{
    // "5:7" makes the device at 5 reply as 7. Only OTHER is range-checked; an ADDRESS that matches
    // no device is ignored.
    static const QRegularExpression kForm(QStringLiteral(R"(^(\d{1,5}):(\d{1,5})$)"));
    for (const QString &value : parser.values("answer-as")) {
        const QRegularExpressionMatch match = matchOf("answer-as", value, kForm, "ADDRESS:OTHER");
        const int other = match.captured(2).toInt();
        if (other < kFirstDeviceAddress || other > kLastDeviceAddress)
            fail(QStringLiteral("--answer-as must name an address 1..65000: %1").arg(value));
        for (LineDevice &device : devices) {
            if (device.state.address == match.captured(1).toInt())
                device.answerAs = uint16_t(other);
        }
    }
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated panel indicators on a pseudo-terminal. Prints the terminal's "
                       "path as the first line, then answers until SIGINT or SIGTERM. SIGUSR1 "
                       "puts the next units on the line in place of those there: as the options "
                       "give them, their factory numbers one higher each time."));
    parser.addHelpOption();
    parser.addOptions({
        {"link", "Symlink to the terminal at <path>.", "path"},
        {"tap",
         "A second terminal, linked at <path>, that hears every byte of the line in both "
         "directions: where another master's traffic is listened to. What is written to it "
         "reaches nobody; the count is printed on standard error at the end.",
         "path"},
        {"device",
         "A device on the line, repeatable: protocol ks or mb, address, and the speed it listens "
         "at (default any), e.g. mb:12@19200. Replaces --protocol and --address.",
         "spec"},
        {"protocol", "Protocol at start: ks or mb (default ks).", "name", "ks"},
        {"address", "Network address (default 1).", "n", "1"},
        {"parameters", "Number of measured parameters, 1..3 (default 3).", "n", "3"},
        {"locked", "The factory number cannot be changed."},
        {"refuse",
         "Over Modbus, answer every request to the device's own address with exception <code> "
         "(default 0: serve them).",
         "code", "0"},
        {"drop", "Probability that a reply is lost.", "p", "0"},
        {"corrupt", "Probability that a reply has one bit flipped.", "p", "0"},
        {"split", "Send each reply in 2 or 3 pieces, 30..100 ms apart."},
        {"delay", "Wait before each reply.", "ms", "0"},
        {"extra", "Trailing noise bytes after each reply.", "n", "0"},
        {"baud", "Send replies no faster than a line of <b> bit/s.", "b", "0"},
        {"noise-after",
         "N noise bytes MS ms after each reply (default at once), as a driver letting go of the "
         "bus may leave them.",
         "N[@MS]"},
        {"latency",
         "Hand the bytes of both directions over in bursts every <ms>, as a USB adapter's latency "
         "timer does.",
         "ms", "0"},
        {"echo", "The adapter echoes every request back before the reply."},
        {"answer-delay",
         "A slow unit, repeatable: the devices at ADDRESS (every device without one) wait MS "
         "before each reply.",
         "[ADDRESS:]MS"},
        {"answer-as",
         "A unit answering in another's name, repeatable: the device at ADDRESS replies with "
         "OTHER as its address.",
         "ADDRESS:OTHER"},
        {"seed", "Seed of the fault generator (default: random).", "n"},
        {"verbose", "Print every frame on standard error."},
    });
    // QCommandLineParser::process handles --help and exits on unknown options, before any value is
    // read.
    parser.process(app);

    Options options;
    options.link = parser.value("link");
    options.tap = parser.value("tap");
    // Settings shared by every device; each device gets its own copy.
    DeviceState common;
    common.parameterCount = uint8_t(number(parser, "parameters", 1, 3));
    common.factoryNumberLocked = parser.isSet("locked");
    common.refusalCode = uint8_t(number(parser, "refuse", 0, 255));
    // isSet is true only for options given on the command line, so the defaults of --protocol and
    // --address do not count as a conflict.
    if (parser.isSet("device")) {
        if (parser.isSet("protocol") || parser.isSet("address"))
            fail(QStringLiteral("--device cannot be combined with --protocol or --address"));
        for (const QString &spec : parser.values("device")) {
            const auto device = LineDevice::fromSpec(spec, common);
            if (!device)
                fail(QStringLiteral("--device must be ks|mb:ADDRESS[@BAUD], address 1..65000: %1")
                         .arg(spec));
            options.devices << *device;
        }
    } else {
        const QString protocol = parser.value("protocol").toLower();
        if (protocol != "ks" && protocol != "mb")
            fail(QStringLiteral("--protocol must be ks or mb"));
        // Without --device there is exactly one device, ks at address 1 unless the options say
        // otherwise.
        LineDevice device{common};
        device.state.protocol = protocol == "mb" ? kProtocolModbus : kProtocolNative;
        device.state.address =
            uint16_t(number(parser, "address", kFirstDeviceAddress, kLastDeviceAddress));
        options.devices << device;
    }
    options.faults.drop = number(parser, "drop", 0, 1);
    options.faults.corrupt = number(parser, "corrupt", 0, 1);
    options.faults.split = parser.isSet("split");
    options.faults.delayMs = int(number(parser, "delay", 0, 60000));
    options.faults.extra = int(number(parser, "extra", 0, 1000));
    options.faults.baud = int(number(parser, "baud", 0, 10'000'000));
    setNoiseAfter(parser, options.faults);
    options.faults.latencyMs = int(number(parser, "latency", 0, 1000));
    options.faults.echo = parser.isSet("echo");
    // These run after the device list is complete, because they find devices by address.
    setAnswerDelays(parser, options.devices);
    setAnswersAs(parser, options.devices);
    // The bound of 1e15 keeps the seed exactly representable in the double that number() parses.
    options.seed =
        parser.isSet("seed") ? quint64(number(parser, "seed", 0, 1e15)) : std::random_device{}();
    options.verbose = parser.isSet("verbose");
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("indicator-sim"));
    const Options options = parseOptions(app);

    IndicatorSimulator simulator;
    simulator.setDevices(options.devices);
    // How many times SIGUSR1 has replaced the units.
    int unitsReplaced = 0;
    // Each replacement starts again from options.devices and adds the running count. With serial
    // 1234, the first SIGUSR1 gives 1235 and the second 1236, wrapping within uint16_t.
    const auto nextUnits = [&simulator, &options, &unitsReplaced] {
        ++unitsReplaced;
        QList<LineDevice> units = options.devices;
        for (LineDevice &unit : units)
            unit.state.serialNumber = uint16_t(unit.state.serialNumber + unitsReplaced);
        simulator.setDevices(units);
    };
    // Must succeed before the event loop starts, or SIGINT and SIGTERM could not end it.
    if (!handleSignals(app, nextUnits))
        fail(QStringLiteral("cannot set up signal handling"));
    simulator.setFaults(options.faults, options.seed);
    if (options.verbose) {
        simulator.setTrace([](bool incoming, const QByteArray &bytes) {
            std::fprintf(stderr, "%s %s\n", incoming ? "<-" : "->", bytes.toHex(' ').constData());
        });
    }
    simulator.setTap(!options.tap.isEmpty(), options.tap);
    if (!simulator.start(options.link))
        fail(simulator.errorString());
    // Printed as the first line and flushed at once: standard output to a pipe is fully buffered,
    // and a parent waiting for the path would otherwise hang.
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    std::fflush(stdout);

    // Returns when SIGINT or SIGTERM has quit the loop.
    app.exec();
    if (!options.tap.isEmpty())
        std::fprintf(stderr, "tap: %lld bytes received\n", simulator.tapReceivedCount());
    simulator.close();
    return 0;
}
