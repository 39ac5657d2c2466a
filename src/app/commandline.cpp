/*
 * Turns the command-line tool's arguments into a CommandLine and supplies its help and version
 * texts. One Options object holds the parser and every option, so the help text describes exactly
 * the options that parsing accepts, and each public function builds a fresh one. Qt's parser runs
 * first; problem() then refuses what it lets through: stray arguments, repeated or empty values,
 * an out-of-range timeout, an unknown language. Help and version are checked before either result
 * counts.
 */
#include "commandline.h"

#include "appconfig.h"
#include "programinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The options and the parser they belong to, so parsing and the help text cannot disagree.
class Options
{
    // Gives tr() the CommandLine context, the same one main.cpp uses for its help hint.
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    Options()
    {
        m_parser.setApplicationDescription(
            tr("Сервисная программа для цифровых щитовых индикаторов на линии "
               "RS-485 (протоколы Korsalin и ModBus RTU)."));
        m_parser.addOptions({m_help, m_version, m_port, m_timeout, m_config, m_language});
    }

    QCommandLineParser &parser() { return m_parser; }

    CommandLine parse(const QStringList &arguments)
    {
        CommandLine line;
        // Kept but not acted on yet, because help and version must answer even when another
        // argument is wrong.
        const bool parsed = m_parser.parse(arguments);
        // Help and refusals are given in it too.
        line.language = languageFromCode(m_parser.value(m_language));
        if (m_parser.isSet(m_help)) {
            line.request = CommandLine::Request::Help;
            return line;
        }
        if (m_parser.isSet(m_version)) {
            line.request = CommandLine::Request::Version;
            return line;
        }
        // A failed parse gives Qt's own error text, and a successful one may still be refused by
        // problem(). Either way, a non-empty text makes the request Error.
        line.error = parsed ? problem() : m_parser.errorText();
        if (!line.error.isEmpty()) {
            line.request = CommandLine::Request::Error;
            return line;
        }
        line.portName = m_parser.value(m_port);
        // Reached only after problem() accepted the value, so timeoutValue() holds a number here.
        if (m_parser.isSet(m_timeout))
            line.replyTimeoutMs = timeoutValue();
        line.configPath = m_parser.value(m_config);
        return line;
    }

private:
    // What the parser itself lets through.
    QString problem() const
    {
        if (!m_parser.positionalArguments().isEmpty())
            return tr("Лишний аргумент: %1").arg(m_parser.positionalArguments().first());
        // Each option that takes a value is checked alike. The text names it by its last name,
        // which for these one-name options is its only one.
        for (const QCommandLineOption *option : {&m_port, &m_timeout, &m_config, &m_language}) {
            // Given twice, the parser would quietly take the last one.
            const QStringList values = m_parser.values(*option);
            if (values.size() > 1)
                return tr("Параметр --%1 указан несколько раз").arg(option->names().constLast());
            // An option written as --port= arrives here with one empty value.
            if (values.size() == 1 && values.first().isEmpty())
                return tr("Не задано значение параметра --%1").arg(option->names().constLast());
        }
        // Without this, a value such as "0" or "abc" would pass the parser and leave
        // replyTimeoutMs unset with no complaint.
        if (m_parser.isSet(m_timeout) && !timeoutValue())
            return tr("Параметр --timeout: ожидается целое число от 1 до %1, получено \"%2\"")
                .arg(kLongestReplyTimeoutMs)
                .arg(m_parser.value(m_timeout));
        if (m_parser.isSet(m_language) && !languageFromCode(m_parser.value(m_language)))
            return tr("Параметр --lang: ожидается ru или en, получено \"%1\"")
                .arg(m_parser.value(m_language));
        return {};
    }

    // Empty when the text is not a whole number or lies outside 1..kLongestReplyTimeoutMs; "0" and
    // "12ms" both give nothing.
    std::optional<int> timeoutValue() const
    {
        bool ok = false;
        const int value = m_parser.value(m_timeout).toInt(&ok);
        if (!ok || value < 1 || value > kLongestReplyTimeoutMs)
            return std::nullopt;
        return value;
    }

    QCommandLineParser m_parser;
    const QCommandLineOption m_help{{QStringLiteral("h"), QStringLiteral("help")},
                                    tr("Показать эту справку и выйти.")};
    const QCommandLineOption m_version{{QStringLiteral("v"), QStringLiteral("version")},
                                       tr("Показать версию программы и выйти.")};
    const QCommandLineOption m_port{
        QStringLiteral("port"),
        tr("Работать в этот раз через указанный порт (например, /dev/ttyUSB0, COM3, "
           "rfc2217://192.168.0.10:4001 или tcp://192.168.0.10:4001). В настройках остаётся "
           "прежний порт."),
        tr("порт")};
    const QCommandLineOption m_timeout{
        QStringLiteral("timeout"),
        tr("Ждать ответа прибора в этот раз указанное число миллисекунд (по умолчанию — "
           "значение Timeout в разделе [Port] файла настроек, обычно 370)."),
        tr("мс")};
    const QCommandLineOption m_config{
        QStringLiteral("config"),
        tr("Взять настройки из указанного файла вместо setup.cfg в папке "
           "документов; при выходе они сохраняются в него же."),
        tr("файл")};
    const QCommandLineOption m_language{
        QStringLiteral("lang"),
        tr("Язык программы: ru (русский) или en (английский). Без этого параметра — значение "
           "Lang в разделе [form] файла настроек; по умолчанию русский."),
        tr("язык")};
};

} // namespace

// A fresh Options per call, so nothing parsed earlier carries over.
CommandLine parseCommandLine(const QStringList &arguments)
{
    return Options().parse(arguments);
}

QString commandLineHelp()
{
    return Options().parser().helpText();
}

// The product name and version on one line, with the licence notice below.
QString versionText()
{
    return ProgramInfo::kProductName + QLatin1Char(' ') + ProgramInfo::kVersion +
           QLatin1Char('\n') + ProgramInfo::licenceNotice();
}
