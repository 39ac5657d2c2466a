/*
 * Data-driven Qt Test cases for parseCommandLine and versionText. Each test slot has a matching
 * _data slot that builds named rows; QTest calls the test once per row, and QFETCH reads that
 * row's columns by name. Every case puts a program name ahead of its arguments, because the parser
 * is given the whole argument list, program name included. The cases check four things: that a
 * plain run keeps the port, config and time-out it was given; that help and version outrank any
 * error; that a refusal names the bad argument and passes on no port or config; and that the
 * chosen language holds for each outcome.
 */
#include "commandline.h"
#include "version.h"

#include <QTest>

using Request = CommandLine::Request;

// QTest runs each private slot in the order it is declared, calling a slot's _data partner first
// to build its rows.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void runsWithWhatWasGiven_data();
    void runsWithWhatWasGiven();
    void helpAndVersionWinOverAnyMistakeBeside_data();
    void helpAndVersionWinOverAnyMistakeBeside();
    void refusesWhatItCannotUse_data();
    void refusesWhatItCannotUse();
    void languageHoldsForRunsHelpAndRefusals_data();
    void languageHoldsForRunsHelpAndRefusals();
    void versionTextNamesTheVersionAndTheLicence();
};

void CommandLineTest::runsWithWhatWasGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("timeout"); // 0: the configured one

    // With no arguments the result is a plain run: port and config stay empty strings and no
    // time-out is given.
    QTest::newRow("nothing: as always") << QStringList{} << QString() << QString() << 0;
    QTest::newRow("port") << QStringList{"--port", "/dev/ttyUSB1"} << "/dev/ttyUSB1" << QString()
                          << 0;
    QTest::newRow("port with =") << QStringList{"--port=COM3"} << "COM3" << QString() << 0;
    QTest::newRow("config") << QStringList{"--config", "bench.cfg"} << QString() << "bench.cfg"
                            << 0;
    QTest::newRow("both, any order")
        << QStringList{"--config", "/tmp/a b.cfg", "--port", "/tmp/ttySIM"} << "/tmp/ttySIM"
        << "/tmp/a b.cfg" << 0;
    QTest::newRow("serial server and its time-out")
        << QStringList{"--port", "rfc2217://10.0.0.5:4001", "--timeout", "1200"}
        << "rfc2217://10.0.0.5:4001" << QString() << 1200;
}

void CommandLineTest::runsWithWhatWasGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, port);
    QFETCH(QString, config);
    // The first element plays the program's own name; the arguments under test start at index 1.
    const CommandLine line = parseCommandLine(QStringList{"pultimo"} + arguments);
    QCOMPARE(line.request, Request::Run);
    QCOMPARE(line.portName, port);
    QCOMPARE(line.configPath, config);
    QFETCH(int, timeout);
    // An absent time-out compares as 0, which the data column uses for "keep the configured one".
    QCOMPARE(line.replyTimeoutMs.value_or(0), timeout);
    QCOMPARE(line.error, QString());
}

void CommandLineTest::helpAndVersionWinOverAnyMistakeBeside_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");

    QTest::newRow("--help") << QStringList{"--help"} << Request::Help;
    QTest::newRow("-h") << QStringList{"-h"} << Request::Help;
    QTest::newRow("--version") << QStringList{"--version"} << Request::Version;
    QTest::newRow("-v") << QStringList{"-v"} << Request::Version;
    // Before Qt has taken out its own options they look like mistakes.
    QTest::newRow("beside Qt's option")
        << QStringList{"-platform", "offscreen", "--version"} << Request::Version;
    QTest::newRow("beside an unknown option") << QStringList{"--bogus", "--help"} << Request::Help;
    QTest::newRow("beside a port without value") << QStringList{"-h", "--port"} << Request::Help;
    // Version comes first in this row, yet Help is expected, so help outranks version whatever
    // their order.
    QTest::newRow("help before version") << QStringList{"--version", "--help"} << Request::Help;
}

void CommandLineTest::helpAndVersionWinOverAnyMistakeBeside()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QCOMPARE(parseCommandLine(QStringList{"pultimo"} + arguments).request, request);
}

void CommandLineTest::refusesWhatItCannotUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    // What the error must name, so the operator sees which argument was wrong.
    QTest::addColumn<QString>("named");

    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("port without value") << QStringList{"--port"} << "port";
    // An empty value is reported under the option's full spelling, dashes included, whereas a
    // missing value only has to mention the bare option name.
    QTest::newRow("empty port") << QStringList{"--port="} << "--port";
    QTest::newRow("empty config") << QStringList{"--config", ""} << "--config";
    QTest::newRow("port twice") << QStringList{"--port", "COM1", "--port", "COM2"} << "--port";
    QTest::newRow("config twice") << QStringList{"--config=a", "--config=b"} << "--config";
    // The likely slip: the port given without its option.
    QTest::newRow("bare argument") << QStringList{"/dev/ttyUSB0"} << "/dev/ttyUSB0";
    QTest::newRow("bare argument after a port") << QStringList{"--port", "COM1", "COM2"} << "COM2";
    // A rejected value is named in double quotes, so the row expects the quote marks as part of
    // the text.
    QTest::newRow("unknown language") << QStringList{"--lang", "de"} << "\"de\"";
    QTest::newRow("language as a name") << QStringList{"--lang=english"} << "\"english\"";
    QTest::newRow("empty language") << QStringList{"--lang="} << "--lang";
    QTest::newRow("language twice") << QStringList{"--lang", "en", "--lang", "en"} << "--lang";
    // Zero is refused like text that is not a number, so a time-out has to be a positive whole
    // number.
    QTest::newRow("time-out of 0") << QStringList{"--timeout", "0"} << "\"0\"";
    QTest::newRow("time-out not a number") << QStringList{"--timeout=1s"} << "\"1s\"";
    QTest::newRow("time-out twice") << QStringList{"--timeout=9", "--timeout=9"} << "--timeout";
}

void CommandLineTest::refusesWhatItCannotUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const CommandLine line = parseCommandLine(QStringList{"pultimo"} + arguments);
    QCOMPARE(line.request, Request::Error);
    // On failure QVERIFY2 prints the error the parser actually produced.
    QVERIFY2(line.error.contains(named), qPrintable(line.error));
    // Nothing half-parsed is handed on to a run.
    QCOMPARE(line.portName, QString());
    QCOMPARE(line.configPath, QString());
}

void CommandLineTest::languageHoldsForRunsHelpAndRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<std::optional<Language>>("language");

    // An empty optional means the command line picked no language.
    const std::optional<Language> none;
    QTest::newRow("none: the file's or Russian") << QStringList{} << Request::Run << none;
    QTest::newRow("en") << QStringList{"--lang", "en"} << Request::Run
                        << std::optional(Language::English);
    QTest::newRow("ru, with =") << QStringList{"--lang=ru"} << Request::Run
                                << std::optional(Language::Russian);
    QTest::newRow("EN beside a port") << QStringList{"--port", "COM2", "--lang", "EN"}
                                      << Request::Run << std::optional(Language::English);
    // The answers that are not a run are given in it as well.
    QTest::newRow("help") << QStringList{"--help", "--lang", "en"} << Request::Help
                          << std::optional(Language::English);
    // An accepted --lang before the bad option is still reported, so the refusal can be shown in
    // that language.
    QTest::newRow("refusal") << QStringList{"--lang", "en", "--bogus"} << Request::Error
                             << std::optional(Language::English);
    // When the language value itself is refused, no language is kept.
    QTest::newRow("refusal of the language itself")
        << QStringList{"--lang", "fr"} << Request::Error << none;
}

void CommandLineTest::languageHoldsForRunsHelpAndRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(std::optional<Language>, language);
    const CommandLine line = parseCommandLine(QStringList{"pultimo"} + arguments);
    QCOMPARE(line.request, request);
    QCOMPARE(line.language, language);
}

void CommandLineTest::versionTextNamesTheVersionAndTheLicence()
{
    const QStringList lines = versionText().split(QLatin1Char('\n'));
    // The version macro is a string literal, so it joins the product name at compile time.
    QCOMPARE(lines.first(), QStringLiteral("Pultimo-485 " PULTIMO_VERSION));
    // value(1) gives an empty string when there is only one line, so a missing second line fails
    // this check instead of reading past the list.
    QVERIFY2(lines.value(1).contains(QStringLiteral("GPL-3.0-or-later")),
             qPrintable(lines.value(1)));
}

// The tests run without a GUI application, under a QCoreApplication.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
