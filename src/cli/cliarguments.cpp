#include "cliarguments.h"

#include "appconfig.h"
#include "linespeeds.h"
#include "modbus.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

using Command = CliRequest::Command;

constexpr int kHighestAddress = 65000;

const std::array<std::pair<const char *, Command>, 7> kCommands = {{
    {"find", Command::Find},
    {"scan", Command::Scan},
    {"read-all", Command::ReadAll},
    {"write-all", Command::WriteAll},
    {"diff", Command::Diff},
    {"poll", Command::Poll},
    {"switch", Command::Switch},
}};

// A usage error: the text for standard error.
struct UsageError
{
    QString text;
};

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
        m_parser.addOptions({m_help, m_version, m_port, m_baud, m_protocol, m_address, m_bauds,
                             m_protocols, m_addresses, m_timeout, m_output, m_withIdentity,
                             m_withAddress, m_params, m_interval, m_count, m_failuresAsRows});
        m_parser.addPositionalArgument(
            QStringLiteral("command"),
            QStringLiteral("find | scan | read-all | write-all FILE | diff FILE | poll | switch"));
    }

    QString help() const { return m_parser.helpText(); }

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
        request.command = command(positional.takeFirst());
        if (request.command == Command::WriteAll || request.command == Command::Diff) {
            if (positional.isEmpty())
                throw UsageError{QStringLiteral("Не задан файл профиля")};
            request.file = positional.takeFirst();
        }
        if (!positional.isEmpty())
            throw UsageError{QStringLiteral("Лишний аргумент: %1").arg(positional.first())};
        refuseForeignOptions(request.command);
        request.line = line(defaults, request.command);
        request.intervalMs = interval;
        commandOptions(request);
        return request;
    }

private:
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
        const std::pair<const QCommandLineOption *, QList<Command>> owners[] = {
            {&m_bauds, {Command::Scan}},
            {&m_protocols, {Command::Scan}},
            {&m_addresses, {Command::Scan}},
            {&m_output, {Command::ReadAll}},
            {&m_withIdentity, {Command::WriteAll, Command::Diff}},
            {&m_withAddress, {Command::WriteAll, Command::Diff}},
            {&m_params, {Command::Poll}},
            {&m_interval, {Command::Poll}},
            {&m_count, {Command::Poll}},
            {&m_failuresAsRows, {Command::Poll}},
        };
        for (const auto &[option, commands] : owners) {
            if (m_parser.isSet(*option) && !commands.contains(command))
                throw UsageError{QStringLiteral("Параметр --%1 не относится к этой команде")
                                     .arg(option->names().constLast())};
        }
    }

    LineSettings line(const LineSettings &defaults, Command command) const
    {
        LineSettings line = defaults;
        if (m_parser.isSet(m_port))
            line.portName = m_parser.value(m_port);
        // A scan times its replies by the wire; there the option is its margin (commandOptions).
        if (m_parser.isSet(m_timeout) && command != Command::Scan)
            line.replyTimeoutMs = integerIn(m_parser.value(m_timeout), 1, kLongestReplyTimeoutMs,
                                            QStringLiteral("timeout"));
        if (m_parser.isSet(m_baud))
            line.baud = integerIn(m_parser.value(m_baud), 1, 4000000, QStringLiteral("baud"));
        if (m_parser.isSet(m_protocol))
            line.protocol = protocolCode(m_parser.value(m_protocol), QStringLiteral("protocol"));
        // Over Modbus the address is the slave: 0 would be a broadcast, and the low byte of a
        // larger number another unit.
        const int highest = line.protocol == kProtocolModbus ? kLastModbusSlave : kHighestAddress;
        if (m_parser.isSet(m_address))
            line.address = uint16_t(
                integerIn(m_parser.value(m_address), 1, highest, QStringLiteral("address")));
        return line;
    }

    void commandOptions(CliRequest &request) const
    {
        request.withIdentity = m_parser.isSet(m_withIdentity);
        request.withAddress = m_parser.isSet(m_withAddress);
        request.failuresAsRows = m_parser.isSet(m_failuresAsRows);
        request.file = m_parser.isSet(m_output) ? m_parser.value(m_output) : request.file;
        scanPlan(request.scan);
        // Elsewhere the option is the reply time-out (line()).
        if (request.command == Command::Scan && m_parser.isSet(m_timeout))
            request.scan.marginMs =
                integerIn(m_parser.value(m_timeout), 0, 10000, QStringLiteral("timeout"));
        if (m_parser.isSet(m_params)) {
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

    void scanPlan(ScanPlan &plan) const
    {
        plan.bauds = {kLineSpeeds.begin(), kLineSpeeds.end()};
        if (m_parser.isSet(m_bauds)) {
            plan.bauds.clear();
            for (const QString &baud : m_parser.value(m_bauds).split(u','))
                plan.bauds << integerIn(baud, 1, 4000000, QStringLiteral("bauds"));
        }
        plan.protocols = {kProtocolNative, kProtocolModbus};
        if (m_parser.isSet(m_protocols)) {
            plan.protocols.clear();
            for (const QString &protocol : m_parser.value(m_protocols).split(u','))
                plan.protocols << protocolCode(protocol, QStringLiteral("protocols"));
        }
        if (m_parser.isSet(m_addresses)) {
            const QStringList range = m_parser.value(m_addresses).split(u'-');
            const QString option = QStringLiteral("addresses");
            plan.firstAddress = integerIn(range.first(), 1, kLastModbusSlave, option);
            plan.lastAddress = integerIn(range.last(), plan.firstAddress, kLastModbusSlave, option);
        }
    }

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
    QCommandLineOption m_addresses{QStringLiteral("addresses"),
                                   QStringLiteral("scan: адреса перебора, A-B (1-247)."),
                                   QStringLiteral("A-B")};
    QCommandLineOption m_timeout{
        QStringLiteral("timeout"),
        QStringLiteral("Время ожидания ответа, мс (по умолчанию из setup.cfg, обычно 370); "
                       "scan: запас к времени ответа по линии, мс (по умолчанию 20)."),
        QStringLiteral("MS")};
    QCommandLineOption m_output{{QStringLiteral("o"), QStringLiteral("output")},
                                QStringLiteral("read-all: файл профиля вместо вывода."),
                                QStringLiteral("FILE")};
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
};

} // namespace

CliParse parseCliArguments(const QStringList &arguments, const LineSettings &defaults,
                           int defaultIntervalMs)
{
    try {
        return {Options().parse(arguments, defaults, defaultIntervalMs), {}};
    } catch (const UsageError &error) {
        return {{}, error.text};
    }
}

QString cliHelp()
{
    return Options().help();
}
