#include "simulator.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// pultimo-cli as a separate process on the simulated line: its output and exit codes.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exitCodes_data();
    void exitCodes();
    void findsTheDevice();
    void profileRoundTrip();
    void invalidProfileWritesNothing();
    void pollsReadingsAsCsv();
    void switchesTheProtocol();

private:
    // Runs the program with the line's port in front of `arguments`.
    Run run(const QStringList &arguments, bool withPort = true);
    QString file(const QString &name) const { return m_home.filePath(name); }

    QTemporaryDir m_home;
    std::unique_ptr<IndicatorSimulator> m_sim;
};

void TestCli::init()
{
    m_sim = std::make_unique<IndicatorSimulator>();
    QVERIFY(m_sim->start());
}

void TestCli::cleanup()
{
    m_sim.reset();
}

Run TestCli::run(const QStringList &arguments, bool withPort)
{
    QProcess process;
    // The user's own setup.cfg stays out of the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home.path());
    process.setProcessEnvironment(environment);
    const QStringList line = {"--port", m_sim->portPath(), "--baud", "9600", "--protocol", "ks"};
    process.start(PULTIMO_CLI_PATH, (withPort ? line : QStringList{}) + arguments);
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestCli::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("help") << QStringList{"--help"} << false << 0;
    QTest::newRow("no command") << QStringList{} << false << 2;
    QTest::newRow("unknown command") << QStringList{"erase"} << false << 2;
    QTest::newRow("option of another command") << QStringList{"find", "--count", "3"} << false << 2;
    QTest::newRow("bad protocol") << QStringList{"--protocol", "rtu", "find"} << false << 2;
    QTest::newRow("missing profile file") << QStringList{"diff"} << false << 2;
    QTest::newRow("no port") << QStringList{"--port", "/nonexistent/tty", "find"} << false << 4;
    QTest::newRow("silent device") << QStringList{"read-all"} << true << 3;
    QTest::newRow("silent line, scan")
        << QStringList{"scan", "--bauds", "9600,115200"} << true << 3;
}

void TestCli::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, silent);
    QFETCH(int, exitCode);
    m_sim->setSilent(silent);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode >= 3) // the port's name and the window's words
        QVERIFY2(result.err.contains(": "), qPrintable(result.err));
}

void TestCli::findsTheDevice()
{
    m_sim->setDevices({*LineDevice::fromSpec("mb:17")});
    const Run found = run({"find"});
    QCOMPARE(found.exitCode, 0);
    QCOMPARE(found.out, QStringLiteral("address=17 protocol=mb\n"));
}

void TestCli::profileRoundTrip()
{
    DeviceState other;
    other.brightness = 0;
    other.setpoint1 = 33;
    m_sim->setDevices({*LineDevice::fromSpec("ks:1"), *LineDevice::fromSpec("mb:2", other)});
    const QString profile = file("unit1.json");
    QCOMPARE(run({"read-all", "-o", profile}).exitCode, 0);

    const QStringList second = {"--protocol", "mb", "--address", "2"};
    const Run before = run(second + QStringList{"diff", profile});
    QCOMPARE(before.exitCode, 1);
    QVERIFY2(before.out.contains(QRegularExpression("brightness +1 +0 +differs")),
             qPrintable(before.out));
    QCOMPARE(m_sim->state(1).brightness, 0);

    const Run written = run(second + QStringList{"write-all", profile});
    QCOMPARE(written.exitCode, 0);
    QVERIFY2(written.out.contains(QRegularExpression("setpoint1 +90 +90 +OK")),
             qPrintable(written.out));
    QCOMPARE(run(second + QStringList{"diff", profile}).exitCode, 0);
}

void TestCli::invalidProfileWritesNothing()
{
    const QString profile = file("bad.json");
    QFile text(profile);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(R"({"format": "pultimo-485 device profile", "version": 1, "brightness": 1,
                   "setpoint1": 300})");
    text.close();
    const Run result = run({"write-all", profile});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains("«setpoint1»"), qPrintable(result.err));
    QCOMPARE(m_sim->receivedCount(), 0);
}

void TestCli::pollsReadingsAsCsv()
{
    const Run result = run({"poll", "--params", "1,3", "--interval", "10", "--count", "4"});
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), QStringLiteral("time,param,value,unit"));
    // Parameters 1 and 3 in turn, each with its unit.
    QVERIFY2(lines[1].contains(QRegularExpression(",1,[-0-9.]+,V$")), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(QRegularExpression(",3,[-0-9.]+,Hz$")), qPrintable(lines[2]));
}

void TestCli::switchesTheProtocol()
{
    const Run result = run({"switch"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("protocol=mb\n"));
    QTRY_COMPARE(m_sim->state().protocol, kProtocolModbus);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
