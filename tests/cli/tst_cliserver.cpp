/*
 * Runs the command-line tool as a child process against a simulated indicator reached through a
 * real ser2net, once for each connection mode, protocol and command: 2 modes × 2 protocols × 7
 * commands give 28 rows. Each row starts its own simulator and server; rows that name a profile
 * first run read-all through the same server to write one. The row's arguments are then run, and
 * the test checks the exit code and that standard output matches the row's pattern.
 */
#include "finishedrun.h"
#include "ser2netserver.h"
#include "simulator.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Mode = Ser2NetServer::Mode;

} // namespace

// Lets the connection mode serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Ser2NetServer::Mode)

// pultimo-cli on a line behind a real ser2net, both kinds of connection, both protocols: every
// command does what it does on a local port.
class TestCliServer : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandWorksThroughTheServer_data();
    void everyCommandWorksThroughTheServer();

private:
    FinishedRun run(const Ser2NetServer &server, const QString &protocol,
                    const QStringList &arguments);

    // One throwaway folder for the whole test object, so every row reuses the same paths for the
    // line and the profile file.
    QTemporaryDir m_home;
};

FinishedRun TestCliServer::run(const Ser2NetServer &server, const QString &protocol,
                               const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool sees the throwaway folder as its home, so any per-user files it reads or writes
    // stay out of the real one.
    environment.insert("HOME", m_home.path());
    process.setProcessEnvironment(environment);
    // The row's arguments follow the shared options, so the poll row's "--timeout 1000" comes
    // before the "poll" command.
    process.start(PULTIMO_CLI_PATH, QStringList{"--port", server.portName(), "--baud", "9600",
                                                "--protocol", protocol} +
                                        arguments);
    return finishedRun(process);
}

void TestCliServer::everyCommandWorksThroughTheServer_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QStringList>("arguments"); // %PROFILE%: a profile read from the device first
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a pattern the output matches

    for (const Mode mode : {Mode::Rfc2217, Mode::Raw}) {
        const char *scheme = mode == Mode::Raw ? "raw" : "rfc2217";
        // Over a raw TCP line the scan is expected to print baud=server; over RFC 2217 it prints
        // the 9600 that matched.
        const QString baud = mode == Mode::Raw ? "server" : "9600";
        for (const QString protocol : {"ks", "mb"}) {
            // The switch row expects the device to answer in the other protocol afterwards.
            const QString other = protocol == "ks" ? "mb" : "ks";
            // Names a row, for example "raw mb diff", and fills the mode and protocol columns;
            // each caller appends the arguments, exit code and pattern.
            const auto row = [&](const char *command) -> QTestData & {
                return QTest::addRow("%s %s %s", scheme, qPrintable(protocol), command)
                       << mode << protocol;
            };
            row("find") << QStringList{"find"} << 0
                        << QStringLiteral("^address=1 protocol=%1\n$").arg(protocol);
            row("scan") << QStringList{"scan", "--bauds",   "9600,19200", "--addresses",
                                       "1-3",  "--timeout", "200"}
                        << 0
                        << QStringLiteral("^baud=%1 protocol=%2 address=1 serial=1234 year=2024\n$")
                               .arg(baud, protocol);
            row("read-all") << QStringList{"read-all"} << 0
                            << QStringLiteral("\"format\": \"pultimo-485 device profile\"");
            row("diff") << QStringList{"diff", "%PROFILE%"} << 0
                        << QStringLiteral("brightness +1 +1 +OK");
            row("write-all") << QStringList{"write-all", "%PROFILE%"} << 0
                             << QStringLiteral("setpoint1 +\\S+ +\\S+ +OK");
            // The pattern takes a header and exactly three CSV lines for parameter 1 in volts, one
            // per "--count".
            row("poll, reply time-out set")
                << QStringList{"--timeout", "1000", "poll",       "--params", "1",
                               "--count",   "3",    "--interval", "10"}
                << 0 << QStringLiteral("^time,param,value,unit\n(.+,1,[-0-9.]+,V\n){3}$");
            row("switch") << QStringList{"switch"} << 0
                          << QStringLiteral("^protocol=%1\n$").arg(other);
        }
    }
}

void TestCliServer::everyCommandWorksThroughTheServer()
{
    QFETCH(Mode, mode);
    QFETCH(QString, protocol);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    IndicatorSimulator sim;
    QVERIFY(sim.start(m_home.filePath(QStringLiteral("ttyLine"))));
    // At the server's speed only, so that a scan finds it once.
    sim.setDevices({*LineDevice::fromSpec(protocol + ":1@9600")});
    Ser2NetServer server;
    QVERIFY2(server.start(sim.portPath(), mode, 9600), qPrintable(server.errorString()));

    const QString profile = m_home.filePath(QStringLiteral("unit.json"));
    // The profile is read from the same device through the same server, and its path replaces the
    // placeholder.
    if (arguments.contains("%PROFILE%")) {
        const FinishedRun read = run(server, protocol, {"read-all", "-o", profile});
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        arguments.replaceInStrings("%PROFILE%", profile);
    }
    const FinishedRun result = run(server, protocol, arguments);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    // Without a multiline option, ^ and $ bind to the whole output, so "^protocol=mb\n$" allows
    // exactly one line.
    QVERIFY2(result.out.contains(QRegularExpression(out)), qPrintable(result.out));
}

QTEST_GUILESS_MAIN(TestCliServer)
#include "tst_cliserver.moc"
