/*
 * Runs the command-line tool as a separate process against a simulated unit behind a real serial
 * port, with the port and the unit named by a harness through environment variables. initTestCase
 * reads those variables and fails at once if either is missing. Each test builds its command line
 * from line() plus its own arguments; run() waits for the process to finish. The tests go from
 * discovery, through reading, writing and comparing a profile, to polling and interrupting a poll.
 * Qt Test runs private slots in declaration order, and the last slot stops the simulator, so it
 * must stay last.
 */
#include "finishedrun.h"
#include "interrupt.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The unit the harness (comport-test) put on the line, e.g. "ks:1".
struct Unit
{
    QString protocol;
    QString address;
};

Unit unitOnTheLine()
{
    // Anything but exactly two parts gives an empty Unit, which initTestCase rejects through its
    // empty protocol. This includes an unset variable and "ks" alone; "ks:1" gives protocol "ks"
    // and address "1".
    const QStringList parts = qEnvironmentVariable("PULTIMO_TEST_DEVICE").split(u':');
    return parts.size() == 2 ? Unit{parts[0], parts[1]} : Unit{};
}

} // namespace

// pultimo-cli against the simulator through a serial port of the system it runs on: a COM port
// under Windows. The harness names the port and the unit on it.
class TestComPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void findsTheUnit();
    void profileIsReadAndWritten();
    void pollsReadings();
    void interruptEndsThePollInOrder();
    // Last: it stops the simulator.
    void lostPortEndsThePoll();

private:
    QStringList line() const;
    FinishedRun run(const QStringList &arguments) const;
    QString file(const QString &name) const { return m_folder.filePath(name); }

    QString m_port;
    Unit m_unit;
    QTemporaryDir m_folder;
};

void TestComPort::initTestCase()
{
    m_port = qEnvironmentVariable("PULTIMO_TEST_PORT");
    m_unit = unitOnTheLine();
    // Checked once here, so every later test can assume a port and a protocol.
    QVERIFY2(!m_port.isEmpty() && !m_unit.protocol.isEmpty(),
             "run by comport-test, which names the port and the unit");
    // Scratch folder for the profile files written by profileIsReadAndWritten.
    QVERIFY(m_folder.isValid());
}

QStringList TestComPort::line() const
{
    // The speed is fixed at 9600 for every run, and the address is passed on as the text the
    // harness gave.
    return {"--port",     m_port,          "--baud",    "9600",
            "--protocol", m_unit.protocol, "--address", m_unit.address};
}

FinishedRun TestComPort::run(const QStringList &arguments) const
{
    QProcess process;
    // In text mode: a Windows program ends its lines with CR LF.
    process.start(PULTIMO_CLI_PATH, line() + arguments, QIODevice::ReadOnly | QIODevice::Text);
    // The result carries the exit code and both output streams, which the tests read as exitCode,
    // out and err.
    return finishedRun(process);
}

void TestComPort::findsTheUnit()
{
    const FinishedRun found = run({"find"});
    QVERIFY2(found.exitCode == 0, qPrintable(found.err));
    // The output must be exactly one line, address before protocol, ending in a bare LF because of
    // text mode.
    QCOMPARE(found.out,
             QStringLiteral("address=%1 protocol=%2\n").arg(m_unit.address, m_unit.protocol));
}

void TestComPort::profileIsReadAndWritten()
{
    const QString profile = file("unit.json");
    const FinishedRun read = run({"read-all", "-o", profile});
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    QFile text(profile);
    QVERIFY(text.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(text.readAll()).object();
    text.close();
    QVERIFY2(settings.contains("setpoint1"), qPrintable(profile));

    // Toggles between two values so the write always changes something: 42 becomes 43, and any
    // other value becomes 42.
    const int changed = settings.value("setpoint1").toInt() == 42 ? 43 : 42;
    settings.insert("setpoint1", changed);
    QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    text.write(QJsonDocument(settings).toJson());
    text.close();
    const FinishedRun written = run({"write-all", profile});
    QVERIFY2(written.exitCode == 0, qPrintable(written.err));
    // The setpoint1 line must show the new value twice, followed by OK.
    QVERIFY2(written.out.contains(
                 QRegularExpression(QStringLiteral("setpoint1 +%1 +%1 +OK").arg(changed))),
             qPrintable(written.out));
    // Compares the unit with the file just written; on failure both streams are shown.
    const FinishedRun compared = run({"diff", profile});
    QVERIFY2(compared.exitCode == 0, qPrintable(compared.out + compared.err));
}

void TestComPort::pollsReadings()
{
    // Two parameters and --count 4 must give a header and four rows, the first for parameter 1 in
    // V and the next for parameter 3 in Hz.
    const FinishedRun result = run({"poll", "--params", "1,3", "--interval", "10", "--count", "4"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), QStringLiteral("time,param,value,unit"));
    QVERIFY2(lines[1].contains(QRegularExpression(",1,[-0-9.]+,V$")), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(QRegularExpression(",3,[-0-9.]+,Hz$")), qPrintable(lines[2]));
}

void TestComPort::interruptEndsThePollInOrder()
{
    QProcess process;
    makeInterruptible(process);
    // Skips where the interrupt cannot reach a process, which happens under Wine.
    if (!interruptReachesAProcess())
        QSKIP("Wine sends no console control event to a program without a console");
    process.start(PULTIMO_CLI_PATH, line() + QStringList{"poll", "--interval", "10"},
                  QIODevice::ReadOnly | QIODevice::Text);
    QVERIFY(process.waitForStarted());
    // Waits up to 20 s for more than 100 bytes, so the interrupt lands while polling is running.
    QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 100, 20000);
    interrupt(process);

    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    // The output must end on a whole line, so the interrupt did not cut a row; on failure the last
    // 200 bytes are shown.
    QVERIFY2(out.endsWith('\n'), out.right(200).constData());
    // The port was closed in order: the next run opens it.
    QCOMPARE(run({"find"}).exitCode, 0);
}

void TestComPort::lostPortEndsThePoll()
{
    QProcess process;
    process.start(PULTIMO_CLI_PATH, line() + QStringList{"poll", "--interval", "10"},
                  QIODevice::ReadOnly | QIODevice::Text);
    QVERIFY(process.waitForStarted());
    // Polling is under way: readings have come.
    QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 100, 20000);
    // Creating the file named by PULTIMO_TEST_STOP is how the harness is told to stop the
    // simulator; the file's content does not matter.
    QFile stop(qEnvironmentVariable("PULTIMO_TEST_STOP"));
    QVERIFY(stop.open(QIODevice::WriteOnly));
    stop.close();

    QVERIFY(process.waitForFinished(20000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The tool must exit with 3 and report an error reading from the port.
    QVERIFY2(process.exitCode() == 3, qPrintable(err));
    QVERIFY2(err.contains("Ошибка чтения из порта"), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestComPort)
#include "tst_comport.moc"
