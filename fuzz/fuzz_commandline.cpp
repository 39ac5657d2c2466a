// Feeds arbitrary arguments (the bytes split at NUL, as UTF-8) to the command lines of pultimo and
// pultimo-cli. Whatever either accepts, written out again as a command line, must be read back as
// the same request, whatever setup.cfg holds; a refusal always says why.

#include "cliarguments.h"
#include "commandline.h"
#include "fuzzsupport.h"
#include "modbus.h"

#include <cstdlib>

namespace {

using Command = CliRequest::Command;

// Splits at every NUL and keeps empty pieces, so "a\0" gives the two arguments "a" and "", while
// empty input gives none at all; bytes that are not valid UTF-8 are still turned into some string.
QStringList argumentsOf(const uint8_t *data, size_t size)
{
    QStringList arguments;
    if (size == 0)
        return arguments;
    for (const QByteArray &argument :
         QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
        arguments << QString::fromUtf8(argument);
    return arguments;
}

// Every value as "--name=value": a value that begins with a dash must not pass for an option.
QString option(const char *name, const QString &value)
{
    // For instance option("port", "-x") gives "--port=-x", which the parser cannot take for an
    // option of its own.
    return QStringLiteral("--%1=%2").arg(QLatin1String(name), value);
}

// Writes only the fields that were set, so that reading the line again leaves the absent ones at
// the same defaults as before.
QStringList windowArguments(const CommandLine &line)
{
    QStringList arguments{QStringLiteral("pultimo")};
    if (!line.portName.isEmpty())
        arguments << option("port", line.portName);
    if (line.replyTimeoutMs)
        arguments << option("timeout", QString::number(*line.replyTimeoutMs));
    if (!line.configPath.isEmpty())
        arguments << option("config", line.configPath);
    if (line.language)
        arguments << option("lang", *line.language == Language::English ? QStringLiteral("en")
                                                                        : QStringLiteral("ru"));
    return arguments;
}

void checkWindowProgram(const QStringList &arguments)
{
    const CommandLine line = parseCommandLine(QStringList{QStringLiteral("pultimo")} + arguments);
    // The error text must be non-empty exactly when the request is Error.
    require((line.request == CommandLine::Request::Error) != line.error.isEmpty(),
            "pultimo: a refusal without a reason, or a reason without a refusal");
    // Only a request to run is written out again and read back.
    if (line.request == CommandLine::Request::Run)
        require(parseCommandLine(windowArguments(line)) == line,
                "pultimo: the command line written again reads otherwise");
}

// Help and Version have no name here because checkCliProgram returns before writing them out;
// reaching abort ends the run as a crash that the fuzzer reports.
QString commandName(Command command)
{
    switch (command) {
    case Command::Find:
        return QStringLiteral("find");
    case Command::Scan:
        return QStringLiteral("scan");
    case Command::ReadAll:
        return QStringLiteral("read-all");
    case Command::WriteAll:
        return QStringLiteral("write-all");
    case Command::Diff:
        return QStringLiteral("diff");
    case Command::Poll:
        return QStringLiteral("poll");
    case Command::Switch:
        return QStringLiteral("switch");
    case Command::Commission:
        return QStringLiteral("commission");
    case Command::Plan:
        return QStringLiteral("plan");
    case Command::Listen:
        return QStringLiteral("listen");
    case Command::Help:
    case Command::Version:
        break;
    }
    std::abort();
}

// For example bauds {9600, 115200} with QString::number give "9600,115200".
template <typename List, typename Text> QString joined(const List &values, Text text)
{
    QStringList texts;
    for (const auto &value : values)
        texts << text(value);
    return texts.join(u',');
}

// Any value other than the Modbus one is written as "ks".
QString protocolName(uint8_t protocol)
{
    return protocol == kProtocolModbus ? QStringLiteral("mb") : QStringLiteral("ks");
}

// Native and Modbus are written with the same names as line protocols; only a listener can also
// say "auto".
QString listenProtocolName(ListenProtocol protocol)
{
    switch (protocol) {
    case ListenProtocol::Auto:
        return QStringLiteral("auto");
    case ListenProtocol::Native:
        return protocolName(kProtocolNative);
    case ListenProtocol::Modbus:
        return protocolName(kProtocolModbus);
    }
    std::abort();
}

// A count is written only when positive and --csv only when set, mirroring what the parser leaves
// by default.
QStringList listenOptions(const CliRequest &request)
{
    QStringList options;
    if (request.count > 0)
        options << option("count", QString::number(request.count));
    if (request.csv)
        options << QStringLiteral("--csv");
    return options;
}

// The order matters: commissionOptions takes elements 0 and 1 as the bauds and protocols options.
QStringList scanOptions(const ScanPlan &plan)
{
    return {
        option("bauds", joined(plan.bauds, [](int baud) { return QString::number(baud); })),
        option("protocols", joined(plan.protocols, protocolName)),
        option("addresses", QStringLiteral("%1-%2").arg(plan.firstAddress).arg(plan.lastAddress)),
        option("timeout", QString::number(plan.marginMs))};
}

// Turns the per-parameter flags into 1-based numbers, so flags {true, false, true} give
// "--params=1,3".
QStringList pollOptions(const CliRequest &request)
{
    QStringList params;
    for (int i = 0; i < int(request.params.size()); ++i) {
        if (request.params[i])
            params << QString::number(i + 1);
    }
    QStringList options{option("params", params.join(u',')),
                        option("interval", QString::number(request.intervalMs))};
    if (request.count > 0)
        options << option("count", QString::number(request.count));
    if (request.failuresAsRows)
        options << QStringLiteral("--failures-as-rows");
    return options;
}

QStringList commissionOptions(const CliRequest &request)
{
    // For a commissioning run the timeout written is the scan's margin, not the line's reply
    // timeout.
    QStringList options{option("report", request.report),
                        option("timeout", QString::number(request.scan.marginMs))};
    if (!request.profile.isEmpty())
        options << option("profile", request.profile);
    if (request.automatic)
        options << QStringLiteral("--auto");
    if (request.keepGoing)
        options << QStringLiteral("--keep-going");
    if (request.scanForUnits) {
        const QStringList scan = scanOptions(request.scan);
        // Only the bauds and protocols follow --scan; the addresses and the margin are left out,
        // the margin being written above already.
        options << QStringLiteral("--scan") << scan[0] << scan[1];
    }
    return options;
}

QStringList planOptions(const CliRequest &request)
{
    const PlanTemplate &plan = request.plan;
    QStringList options{
        option("addresses", QStringLiteral("%1-%2").arg(plan.firstAddress).arg(plan.lastAddress))};
    if (plan.firstSerial)
        options << option("serial-from", QString::number(*plan.firstSerial));
    if (plan.year)
        options << option("year", QString::number(*plan.year));
    if (!request.file.isEmpty())
        options << option("output", request.file);
    return options;
}

// Writes every line setting out explicitly, so the result can be read back against a different
// setup.cfg.
QStringList cliArguments(const CliRequest &request)
{
    const LineSettings &line = request.line;
    QStringList arguments{QStringLiteral("pultimo-cli"), option("port", line.portName),
                          option("baud", QString::number(line.baud)),
                          option("protocol", request.command == Command::Listen
                                                 ? listenProtocolName(request.listenProtocol)
                                                 : protocolName(line.protocol)),
                          option("address", QString::number(line.address))};
    // For a scan and a commissioning run the option is the scan's margin, written with the plan.
    if (request.command != Command::Scan && request.command != Command::Commission)
        arguments << option("timeout", QString::number(line.replyTimeoutMs));
    // The command name leads the positional arguments; write-all, diff and commission append their
    // file after it.
    QStringList positional{commandName(request.command)};
    switch (request.command) {
    case Command::Scan:
        arguments << scanOptions(request.scan);
        break;
    case Command::ReadAll:
        if (!request.file.isEmpty())
            arguments << option("output", request.file);
        break;
    case Command::WriteAll:
    case Command::Diff:
        if (request.withIdentity)
            arguments << QStringLiteral("--with-identity");
        if (request.withAddress)
            arguments << QStringLiteral("--with-address");
        positional << request.file;
        break;
    case Command::Poll:
        arguments << pollOptions(request);
        break;
    case Command::Commission:
        arguments << commissionOptions(request);
        positional << request.file;
        break;
    case Command::Plan:
        arguments << planOptions(request);
        break;
    case Command::Listen:
        arguments << listenOptions(request);
        break;
    // Find, Switch and any other command carry no options of their own.
    default:
        break;
    }
    // Behind "--" a file named like an option is still the file.
    return arguments << QStringLiteral("--") << positional;
}

// Both parses get the same default interval, so a poll that left it unset reads back the same.
constexpr int kIntervalMs = 500;

void checkCliProgram(const QStringList &arguments)
{
    // The setup.cfg line a first parse falls back on for settings the arguments leave out.
    const LineSettings configured{QStringLiteral("/dev/ttyUSB0"), 9600, kProtocolNative, 1};
    const CliParse parse = parseCliArguments(QStringList{QStringLiteral("pultimo-cli")} + arguments,
                                             configured, kIntervalMs);
    const Command command = parse.request.command;
    // Refusals, help and version are not written out again.
    if (!parse.error.isEmpty() || command == Command::Help || command == Command::Version)
        return;
    // Another setup.cfg: the line written out must not lean on the one it was read with.
    // A listener's --protocol is what it listens for; its line keeps setup.cfg's, so it is read
    // again with the same one.
    const LineSettings otherConfigured{QStringLiteral("COM3"), 115200, kProtocolModbus, 7};
    // A listener is read again with the first setup.cfg, since its line keeps that file's
    // protocol, which the written command line does not carry.
    const CliParse again =
        parseCliArguments(cliArguments(parse.request),
                          command == Command::Listen ? configured : otherConfigured, kIntervalMs);
    require(again.error.isEmpty(), "pultimo-cli: the command line written again is refused");
    require(again.request == parse.request,
            "pultimo-cli: the command line written again reads otherwise");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The application is created once, before any input is run.
    startQtApplication("fuzz_commandline");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The same arguments go through both programs' parsers.
    const QStringList arguments = argumentsOf(data, size);
    checkWindowProgram(arguments);
    checkCliProgram(arguments);
    return 0;
}
