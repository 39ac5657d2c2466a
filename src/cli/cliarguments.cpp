/*
 * Turns the command-line tool's arguments into a CliRequest, or into the text of a usage error.
 * Options holds one Qt parser and every option. parse() checks the command and its positional
 * file, refuses options that belong to other commands, then builds the line settings before the
 * per-command options, because the scan and the plan read the line's baud and protocol. Every
 * refusal is thrown as a UsageError from deep inside and caught once in parseCliArguments, which
 * returns either the request or the error text.
 */
#include "cliarguments.h"

#include "appconfig.h"
#include "frames.h"
#include "linespeeds.h"
#include "modbus.h"

#include <QCommandLineParser>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

using Command = CliRequest::Command;

// Looked up by exact, case-sensitive name. The array's size must match the number of entries.
const std::array<std::pair<const char *, Command>, 9> kCommands = {{
    {"find", Command::Find},
    {"scan", Command::Scan},
    {"read-all", Command::ReadAll},
    {"write-all", Command::WriteAll},
    {"diff", Command::Diff},
    {"poll", Command::Poll},
    {"switch", Command::Switch},
    {"commission", Command::Commission},
    {"plan", Command::Plan},
}};

// The commands whose replies are awaited for the wire time of the line's speed: the scan, and the
// commissioning run that scans for its units.
bool timedByTheWire(Command command)
{
    // For these two, --timeout means a margin added to the wire time rather than the reply
    // time-out.
    return command == Command::Scan || command == Command::Commission;
}

// A usage error: the text for standard error.
struct UsageError
{
    // Shown as it stands. parseCliArguments hands it back instead of a request.
    QString text;
};

// Surrounding blanks are dropped before conversion, so " 9" counts as 9, but the message quotes
// the text as given. With low 1 and high 3, the text "4" throws "from 1 to 3, got \"4\"".
int integerIn(const QString &text, int low, int high, const QString &option)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        throw UsageError{QStringLiteral("Параметр --%1: ожидается целое число от %2 до %3, "
                                        "получено \"%4\"")
                             .arg(option)
                             .arg(low)
                             .arg(high)
                             .arg(text)};
    return value;
}

// Only the exact lower-case words "ks" and "mb" are accepted; "KS" is refused.
uint8_t protocolCode(const QString &text, const QString &option)
{
    if (text == QLatin1String("ks"))
        return kProtocolNative;
    if (text == QLatin1String("mb"))
        return kProtocolModbus;
    throw UsageError{
        QStringLiteral("Параметр --%1: ожидается ks или mb, получено \"%2\"").arg(option, text)};
}

class Options
{
public:
    Options()
    {
        m_parser.setApplicationDescription(
            QStringLiteral("Поиск, профили и опрос цифровых щитовых индикаторов на линии RS-485."));
        m_parser.addOptions({m_help,    m_version,        m_port,        m_baud,      m_protocol,
                             m_address, m_bauds,          m_protocols,   m_addresses, m_timeout,
                             m_output,  m_withIdentity,   m_withAddress, m_params,    m_interval,
                             m_count,   m_failuresAsRows, m_report,      m_profile,   m_auto,
                             m_scan,    m_keepGoing,      m_serialFrom,  m_year,      m_partial,
                             m_verbose});
        m_parser.addPositionalArgument(
            QStringLiteral("command"),
            QStringLiteral("find | scan | read-all | write-all FILE | diff FILE | poll | switch | "
                           "commission PLAN | plan"));
    }

    QString help() const { return m_parser.helpText(); }

    // Order matters here. Parser errors come first, then help, which returns a default request
    // even without a command, then version. After that come the command word and its file, stray
    // words and foreign options. line() must run before commandOptions(), which reads the line's
    // baud and protocol.
    CliRequest parse(const QStringList &arguments, const LineSettings &defaults, int interval)
    {
        if (!m_parser.parse(arguments))
            throw UsageError{m_parser.errorText()};
        CliRequest request;
        if (m_parser.isSet(m_help))
            return request;
        if (m_parser.isSet(m_version)) {
            request.command = Command::Version;
            return request;
        }
        QStringList positional = m_parser.positionalArguments();
        if (positional.isEmpty())
            throw UsageError{QStringLiteral("Не задана команда")};
        // takeFirst removes the command word, so the file, if any, is next and whatever remains is
        // stray.
        request.command = command(positional.takeFirst());
        if (request.command == Command::WriteAll || request.command == Command::Diff) {
            if (positional.isEmpty())
                throw UsageError{QStringLiteral("Не задан файл профиля")};
            request.file = positional.takeFirst();
        }
        if (request.command == Command::Commission) {
            if (positional.isEmpty())
                throw UsageError{QStringLiteral("Не задан файл плана")};
            request.file = positional.takeFirst();
            // An empty value counts as missing, just like an absent option.
            if (m_parser.value(m_report).isEmpty())
                throw UsageError{QStringLiteral("Не задан файл протокола (--report)")};
        }
        if (request.command == Command::Plan && !m_parser.isSet(m_addresses))
            throw UsageError{QStringLiteral("Не заданы адреса (--addresses)")};
        if (!positional.isEmpty())
            throw UsageError{QStringLiteral("Лишний аргумент: %1").arg(positional.first())};
        refuseForeignOptions(request.command);
        request.line = line(defaults, request.command);
        // The default interval goes in first so that --interval, read in commandOptions(), can
        // replace it.
        request.intervalMs = interval;
        commandOptions(request);
        return request;
    }

private:
    // A linear search over nine entries. An unknown word names itself in the error.
    static Command command(const QString &name)
    {
        const auto *it = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const auto &entry) { return name == entry.first; });
        if (it == kCommands.end())
            throw UsageError{QStringLiteral("Неизвестная команда: %1").arg(name)};
        return it->second;
    }

    // An option meant for another command is a mistake, not something to ignore.
    void refuseForeignOptions(Command command) const
    {
        // Options not listed here (port, baud, protocol, address, timeout, verbose) apply to every
        // command. A listed option is allowed only with the commands beside it.
        const std::pair<const QCommandLineOption *, QList<Command>> owners[] = {
            {&m_bauds, {Command::Scan, Command::Commission}},
            {&m_protocols, {Command::Scan, Command::Commission}},
            {&m_addresses, {Command::Scan, Command::Plan}},
            {&m_output, {Command::ReadAll, Command::Plan}},
            {&m_partial, {Command::ReadAll}},
            {&m_withIdentity, {Command::WriteAll, Command::Diff}},
            {&m_withAddress, {Command::WriteAll, Command::Diff}},
            {&m_params, {Command::Poll}},
            {&m_interval, {Command::Poll}},
            {&m_count, {Command::Poll}},
            {&m_failuresAsRows, {Command::Poll}},
            {&m_report, {Command::Commission}},
            {&m_profile, {Command::Commission}},
            {&m_auto, {Command::Commission}},
            {&m_scan, {Command::Commission}},
            {&m_keepGoing, {Command::Commission}},
            {&m_serialFrom, {Command::Plan}},
            {&m_year, {Command::Plan}},
        };
        for (const auto &[option, commands] : owners) {
            // The error uses the long name, so "poll -o x" is reported as --output.
            if (m_parser.isSet(*option) && !commands.contains(command))
                throw UsageError{QStringLiteral("Параметр --%1 не относится к этой команде")
                                     .arg(option->names().constLast())};
        }
    }

    // Starts from the configuration's settings and replaces only what the command line sets.
    LineSettings line(const LineSettings &defaults, Command command) const
    {
        LineSettings line = defaults;
        // The port is taken as written and is not checked here.
        if (m_parser.isSet(m_port))
            line.portName = m_parser.value(m_port);
        // A scan times its replies by the wire; there the option is its margin (commandOptions).
        if (m_parser.isSet(m_timeout) && !timedByTheWire(command))
            line.replyTimeoutMs = integerIn(m_parser.value(m_timeout), 1, kLongestReplyTimeoutMs,
                                            QStringLiteral("timeout"));
        // The protocol is read before the address below, so "--protocol mb --address N" is checked
        // against the Modbus slave limit, not the configuration's protocol.
        if (m_parser.isSet(m_baud))
            line.baud = integerIn(m_parser.value(m_baud), 1, 4000000, QStringLiteral("baud"));
        if (m_parser.isSet(m_protocol))
            line.protocol = protocolCode(m_parser.value(m_protocol), QStringLiteral("protocol"));
        // Over Modbus the address is the slave: 0 would be a broadcast, and the low byte of a
        // larger number another unit.
        const int highest =
            line.protocol == kProtocolModbus ? kLastModbusSlave : kLastDeviceAddress;
        // Addresses start at kFirstDeviceAddress in either protocol; only the upper bound depends
        // on the protocol.
        if (m_parser.isSet(m_address))
            line.address = uint16_t(integerIn(m_parser.value(m_address), kFirstDeviceAddress,
                                              highest, QStringLiteral("address")));
        return line;
    }

    // Fills in every command's options, whichever command runs. Refusing foreign options
    // beforehand keeps unrelated fields at their unset or default values.
    void commandOptions(CliRequest &request) const
    {
        request.withIdentity = m_parser.isSet(m_withIdentity);
        request.withAddress = m_parser.isSet(m_withAddress);
        request.failuresAsRows = m_parser.isSet(m_failuresAsRows);
        request.partial = m_parser.isSet(m_partial);
        request.verbose = m_parser.isSet(m_verbose);
        // Only read-all and plan can reach this with --output; otherwise the profile or plan file
        // from the positional argument stays.
        request.file = m_parser.isSet(m_output) ? m_parser.value(m_output) : request.file;
        // A plan gets its template, and every other command gets a scan plan, even commands that
        // never scan.
        if (request.command == Command::Plan)
            planTemplate(request);
        else
            scanPlan(request.scan);
        // Elsewhere the option is the reply time-out (line()).
        if (timedByTheWire(request.command) && m_parser.isSet(m_timeout))
            request.scan.marginMs =
                integerIn(m_parser.value(m_timeout), 0, 10000, QStringLiteral("timeout"));
        // Runs after scanPlan(), because for commission without --scan it overwrites the scan
        // plan's speeds and protocols.
        commissionOptions(request);
        if (m_parser.isSet(m_params)) {
            // Cleared first, so only the listed parameters are polled. "1,3" sets entries 0 and 2,
            // a repeated number just sets its entry again, and "1," fails on the empty piece.
            request.params = {};
            for (const QString &param : m_parser.value(m_params).split(u','))
                request.params[integerIn(param, 1, 3, QStringLiteral("params")) - 1] = true;
        }
        if (m_parser.isSet(m_interval))
            request.intervalMs =
                integerIn(m_parser.value(m_interval), 1, 3600000, QStringLiteral("interval"));
        if (m_parser.isSet(m_count))
            request.count = integerIn(m_parser.value(m_count), 1, INT_MAX, QStringLiteral("count"));
    }

    // Called for every command. For commands other than commission, the report and profile stay
    // empty and the flags stay false, because refuseForeignOptions() let none of them through.
    void commissionOptions(CliRequest &request) const
    {
        request.report = m_parser.value(m_report);
        request.profile = m_parser.value(m_profile);
        request.automatic = m_parser.isSet(m_auto);
        request.scanForUnits = m_parser.isSet(m_scan);
        request.keepGoing = m_parser.isSet(m_keepGoing);
        // Speed and protocol lists mean something only to a commissioning scan, so without --scan
        // they are refused rather than ignored.
        if (request.command == Command::Commission && !request.scanForUnits &&
            (m_parser.isSet(m_bauds) || m_parser.isSet(m_protocols)))
            throw UsageError{QStringLiteral("Параметры --bauds и --protocols действуют у "
                                            "commission только вместе с --scan")};
        // Without a scan a unit is looked for as the discovery looks: at the line's speed, in
        // either protocol.
        if (request.command == Command::Commission && !request.scanForUnits) {
            // One speed, the line's own, replaces the whole speed list scanPlan() set up.
            request.scan.bauds = {request.line.baud};
            request.scan.protocols = {kProtocolNative, kProtocolModbus};
        }
    }

    // The addresses as the line's protocol allows them; factory numbers counting up from the
    // first, which leaves room for every address.
    void planTemplate(CliRequest &request) const
    {
        // Unlike the scan, the plan's address range follows the line's protocol. parse() has
        // already made sure --addresses is given.
        const int highest =
            request.line.protocol == kProtocolModbus ? kLastModbusSlave : kLastDeviceAddress;
        PlanTemplate &plan = request.plan;
        std::tie(plan.firstAddress, plan.lastAddress) = addressRange(1, highest);
        // "10-19" gives 10 units.
        const int units = plan.lastAddress - plan.firstAddress + 1;
        // The upper bound leaves room for the serial numbers counting up. With 10 units, the first
        // may be at most kHighestSerial - 9, so the last is kHighestSerial.
        if (m_parser.isSet(m_serialFrom))
            plan.firstSerial = integerIn(m_parser.value(m_serialFrom), 0,
                                         kHighestSerial - units + 1, QStringLiteral("serial-from"));
        if (m_parser.isSet(m_year))
            plan.year =
                integerIn(m_parser.value(m_year), kFirstYear, kLastYear, QStringLiteral("year"));
    }

    // Starts from every known line speed and both protocols; a given list replaces that default
    // entirely.
    void scanPlan(ScanPlan &plan) const
    {
        plan.bauds = {kLineSpeeds.begin(), kLineSpeeds.end()};
        if (m_parser.isSet(m_bauds)) {
            plan.bauds.clear();
            // Each piece is checked alone, so "9600,,19200" fails on the empty one.
            for (const QString &baud : m_parser.value(m_bauds).split(u','))
                plan.bauds << integerIn(baud, 1, 4000000, QStringLiteral("bauds"));
        }
        plan.protocols = {kProtocolNative, kProtocolModbus};
        if (m_parser.isSet(m_protocols)) {
            plan.protocols.clear();
            for (const QString &protocol : m_parser.value(m_protocols).split(u','))
                plan.protocols << protocolCode(protocol, QStringLiteral("protocols"));
        }
        // The scan's range is bounded by Modbus slave numbers whatever protocol the line uses.
        // Without the option, the plan keeps the addresses it already had.
        if (m_parser.isSet(m_addresses))
            std::tie(plan.firstAddress, plan.lastAddress) =
                addressRange(kFirstModbusSlave, kLastModbusSlave);
    }

    // --addresses N or N-M, within `lowest`..`highest`, M not below N.
    std::pair<int, int> addressRange(int lowest, int highest) const
    {
        const QString option = QStringLiteral("addresses");
        const QString text = m_parser.value(m_addresses);
        // "5" splits into one piece, so first and last are the same token and give 5..5. "5-9"
        // gives 5..9. "5-6-7" has three pieces and is refused.
        const QStringList range = text.split(u'-');
        if (range.size() > 2)
            throw UsageError{QStringLiteral("Параметр --%1: ожидается адрес или диапазон N-M, "
                                            "получено \"%2\"")
                                 .arg(option, text)};
        const int first = integerIn(range.first(), lowest, highest, option);
        // The last address must be at least the first, so "9-5" fails on 5, and "5-" fails on its
        // empty piece.
        return {first, integerIn(range.last(), first, highest, option)};
    }

    // Non-const, unlike the other parser's options, but nothing changes them after construction.
    QCommandLineParser m_parser;
    QCommandLineOption m_help{{QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Показать эту справку.")};
    QCommandLineOption m_version{{QStringLiteral("v"), QStringLiteral("version")},
                                 QStringLiteral("Показать версию программы.")};
    QCommandLineOption m_port{
        QStringLiteral("port"),
        QStringLiteral("Последовательный порт или сервер линии: rfc2217://УЗЕЛ:ПОРТ, "
                       "tcp://УЗЕЛ:ПОРТ (по умолчанию из setup.cfg)."),
        QStringLiteral("PATH")};
    QCommandLineOption m_baud{QStringLiteral("baud"),
                              QStringLiteral("Скорость линии, бит/с (по умолчанию из setup.cfg)."),
                              QStringLiteral("BPS")};
    QCommandLineOption m_protocol{
        QStringLiteral("protocol"),
        QStringLiteral("Протокол: ks или mb (по умолчанию из setup.cfg)."),
        QStringLiteral("ks|mb")};
    QCommandLineOption m_address{QStringLiteral("address"),
                                 QStringLiteral("Сетевой адрес прибора (по умолчанию 1)."),
                                 QStringLiteral("N")};
    QCommandLineOption m_bauds{QStringLiteral("bauds"),
                               QStringLiteral("scan: скорости через запятую (по умолчанию все)."),
                               QStringLiteral("LIST")};
    QCommandLineOption m_protocols{QStringLiteral("protocols"),
                                   QStringLiteral("scan: протоколы через запятую (ks,mb)."),
                                   QStringLiteral("LIST")};
    // The one option shared by scan and plan, and read differently by each: see scanPlan() and
    // planTemplate().
    QCommandLineOption m_addresses{
        QStringLiteral("addresses"),
        QStringLiteral("scan: адреса перебора, A-B (1-247); plan: адреса приборов, A-B."),
        QStringLiteral("A-B")};
    // The same option carries two meanings, split by timedByTheWire(). Its help text describes
    // both.
    QCommandLineOption m_timeout{
        QStringLiteral("timeout"),
        QStringLiteral("Время ожидания ответа, мс (по умолчанию из setup.cfg, обычно 370); "
                       "scan, commission: запас к времени ответа по линии, мс (по умолчанию 20)."),
        QStringLiteral("MS")};
    QCommandLineOption m_output{{QStringLiteral("o"), QStringLiteral("output")},
                                QStringLiteral("read-all: файл профиля вместо вывода."),
                                QStringLiteral("FILE")};
    QCommandLineOption m_verbose{
        QStringLiteral("verbose"),
        QStringLiteral(
            "Каждый обмен на линии в стандартный поток ошибок (категория pultimo.line).")};
    QCommandLineOption m_partial{
        QStringLiteral("partial"),
        QStringLiteral("read-all: записать и неполный профиль; непрочитанное в нём отмечено "
                       "(unread).")};
    QCommandLineOption m_withIdentity{
        QStringLiteral("with-identity"),
        QStringLiteral("write-all, diff: также заводской номер и год.")};
    QCommandLineOption m_withAddress{QStringLiteral("with-address"),
                                     QStringLiteral("write-all, diff: также сетевой адрес.")};
    QCommandLineOption m_params{QStringLiteral("params"),
                                QStringLiteral("poll: параметры через запятую (1,2,3)."),
                                QStringLiteral("LIST")};
    QCommandLineOption m_interval{QStringLiteral("interval"),
                                  QStringLiteral("poll: пауза между запросами, мс."),
                                  QStringLiteral("MS")};
    QCommandLineOption m_count{QStringLiteral("count"),
                               QStringLiteral("poll: число показаний (по умолчанию без конца)."),
                               QStringLiteral("N")};
    QCommandLineOption m_failuresAsRows{
        QStringLiteral("failures-as-rows"),
        QStringLiteral("poll: также строка на каждое неудачное чтение (столбец failure).")};
    QCommandLineOption m_report{QStringLiteral("report"),
                                QStringLiteral("commission: файл протокола (CSV), дописывается."),
                                QStringLiteral("FILE")};
    QCommandLineOption m_profile{
        QStringLiteral("profile"),
        QStringLiteral("commission: профиль для строк плана, где он не указан."),
        QStringLiteral("FILE")};
    QCommandLineOption m_auto{
        QStringLiteral("auto"),
        QStringLiteral("commission: искать прибор каждую секунду, не спрашивая оператора.")};
    QCommandLineOption m_scan{
        QStringLiteral("scan"),
        QStringLiteral("commission: искать прибор на всех скоростях и протоколах (--bauds, "
                       "--protocols), а не только на скорости и протоколе линии.")};
    QCommandLineOption m_keepGoing{
        QStringLiteral("keep-going"),
        QStringLiteral("commission: после неудачи продолжать со следующей строки.")};
    QCommandLineOption m_serialFrom{
        QStringLiteral("serial-from"),
        QStringLiteral("plan: заводской номер первого прибора, далее по порядку."),
        QStringLiteral("N")};
    QCommandLineOption m_year{QStringLiteral("year"),
                              QStringLiteral("plan: год выпуска для всех приборов."),
                              QStringLiteral("Y")};
};

} // namespace

// Every usage error, whether from Qt's parser or from the checks above, arrives as a thrown
// UsageError and comes back as an empty request with its text. A fresh Options per call keeps
// earlier parses from leaking in.
CliParse parseCliArguments(const QStringList &arguments, const LineSettings &defaults,
                           int defaultIntervalMs)
{
    try {
        return {Options().parse(arguments, defaults, defaultIntervalMs), {}};
    } catch (const UsageError &error) {
        return {{}, error.text};
    }
}

// Built from a fresh Options so the help lists exactly the options parse() knows.
QString cliHelp()
{
    return Options().help();
}

// Any code other than kProtocolNative is named "mb".
QString protocolName(uint8_t protocol)
{
    return protocol == kProtocolNative ? QStringLiteral("ks") : QStringLiteral("mb");
}
