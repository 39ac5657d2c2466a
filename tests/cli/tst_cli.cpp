/*
 * Runs the pultimo-cli executable as a child process against an IndicatorSimulator and checks its
 * exit codes, standard output and standard error for each command. init gives every row a newly
 * made simulator, while m_home, the temporary folder used as the child's HOME and for every input
 * and output file, is shared by all rows; that is why several tests first remove what an earlier
 * row left there. run() and commission() are the two launchers, and both put the simulator's port,
 * 9600 baud and ks in front of the arguments. Most tests set the simulator's faults, silence or
 * devices first. Afterwards they read its state or receivedCount to tell what the program did on
 * the line. commission() also drives the simulator from the program's output: it puts the next
 * unit on the line as each result line appears and records every unit in m_unitsDone.
 */
#include "finishedrun.h"
#include "simulator.h"
#include "version.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A finished child's result as the tests read it: finished, exitCode, out and err come from
// FinishedRun, and run() adds the wall time.
struct Run : FinishedRun
{
    // Milliseconds from just before the process starts until finishedRun returns, including any
    // wait for the first request and any signal delay; only run() sets it, so it stays 0 for
    // commission(), and the fault table compares it with kBoundMs.
    qint64 elapsedMs = 0;
};

// What the line does wrong in a row of the fault table.
enum class LineFault { Drop, Corrupt, SplitWithExtra, Silent, StrayBytes };

// How a line of the field differs from a clean one, in a row of the line table.
enum class LineCondition {
    // No fault and a plain unit: the baseline row for each command.
    Clean,
    NoiseAfter, // two bytes 15 ms after each reply: after the next purge when polled fast
    Latency,    // a USB adapter's 16 ms latency timer
    Echo,       // the adapter hears its own requests
    SlowUnit,   // 30 ms before each reply
    Split,      // replies in pieces 30..100 ms apart
    // The scan and the search ask Modbus only, where the native unit answers the discovery.
    NativeAnswersModbusDiscovery,
    OtherAddress, // the unit answers as 13
};

// A valid profile with two settings; copesWithTheLineAsItIs gives the unit brightness 0 so that
// this profile's 1 is a real change, and controlCharactersAreRefused compares against it to decide
// whether write-all also needs running.
const QByteArray kProfile = R"({"format": "pultimo-485 device profile", "version": 1,
                                "brightness": 1, "setpoint1": 90})";

// Every run of the fault table ends well within this, whatever the line does.
constexpr int kBoundMs = 20000;

} // namespace

// Lets QTest::addColumn and QFETCH carry these enums as column types.
Q_DECLARE_METATYPE(LineFault)
Q_DECLARE_METATYPE(LineCondition)

// pultimo-cli as a separate process on the simulated line: its output and exit codes.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init and cleanup around every row of a data-driven slot, so no row inherits
    // another's faults, devices or traffic count.
    void init();
    // Destroys the simulator after each row; the next init makes a new one under the same file
    // name in m_home.
    void cleanup();

    void exitCodes_data();
    void exitCodes();
    void versionNamesTheLicence();
    void findsTheDevice();
    void profileRoundTrip();
    void invalidProfileWritesNothing();
    void pollsReadingsAsCsv();
    void switchesTheProtocol();
    void everyCommandEndsWhateverTheLineDoes_data();
    void everyCommandEndsWhateverTheLineDoes();
    void copesWithTheLineAsItIs_data();
    void copesWithTheLineAsItIs();
    void pollGoesOnThroughFailures();
    void pollEndsWhenThePortIsLost();
    void modbusRefusesAddressesOfNoOneUnit_data();
    void modbusRefusesAddressesOfNoOneUnit();
    void profileFilesAreReadBounded_data();
    void profileFilesAreReadBounded();
    void failedOutputIsAnError_data();
    void failedOutputIsAnError();
    void interruptedWriteAllSaysWhatItDidNotWrite();
    void replyInAnothersNameEndsWithItsOwnMessage();
    void signalEndsAPollInOrder();
    void plansTheCommonCase();
    void commissionsAPlanUnitByUnit_data();
    void commissionsAPlanUnitByUnit();
    void badPlanSendsNothing();
    void outputsNeverHarmWhatIsThere_data();
    void outputsNeverHarmWhatIsThere();
    void failedReadAllKeepsTheProfile_data();
    void failedReadAllKeepsTheProfile();
    void profileWithNothingToDoIsRefused_data();
    void profileWithNothingToDoIsRefused();
    void controlCharactersAreRefused_data();
    void controlCharactersAreRefused();
    void interruptedWriteAllTellsWhatIsKnown_data();
    void interruptedWriteAllTellsWhatIsKnown();
    void writeAnsweredByNoOneIsUnconfirmed();
    void interruptedUnitIsRecorded_data();
    void interruptedUnitIsRecorded();
    void portIsHeldWhateverItsName();
    void verboseTracesTheLine();
    void commissionSaysWhatItWaitsFor();

private:
    // Runs the program with the line's port in front of `arguments`, with nothing on standard
    // input. `signalAfterMs`: `signalNumber` that long after the line carried the program's first
    // request (0: none).
    Run run(const QStringList &arguments, bool withPort = true, const QString &outputFile = {},
            int signalAfterMs = 0, int signalNumber = SIGINT);
    // commission with the line's port in front of `arguments`: the simulator puts the next of
    // `units` on the line as each unit's line comes out, each played as `played` with its state;
    // every prompt is answered with Enter.
    Run commission(const QStringList &arguments, const QList<DeviceState> &units,
                   LineDevice played = {});
    // Returns the written file's path, or an empty string when the file cannot be opened or not
    // every byte is written; callers put the result straight into arguments.
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    // Only builds a path inside the temporary home; nothing is created.
    QString file(const QString &name) const { return m_home.filePath(name); }

    // One folder for the whole test object and every row, used as each child's HOME and as the
    // place for plans, profiles, reports and FIFOs.
    QTemporaryDir m_home;
    // Made in init and dropped in cleanup; every helper assumes it exists.
    std::unique_ptr<IndicatorSimulator> m_sim;
    // Indexed like the result lines, so commissionsAPlanUnitByUnit can pair the i-th line with the
    // state the i-th unit held when that line came out.
    QList<DeviceState> m_unitsDone; // by commission(): each unit as its line came out
};

// The simulator's port is a file named ttyLine in m_home, which is the same path in every row
// because the home is shared.
void TestCli::init()
{
    // A fresh simulator per row, so receivedCount starts from zero for the checks that nothing was
    // sent.
    m_sim = std::make_unique<IndicatorSimulator>();
    // A name of its own: Qt locks a port by its name, and pseudo-terminal numbers are reused by
    // other test processes.
    QVERIFY(m_sim->start(file("ttyLine")));
}

// Resetting the pointer destroys the simulator before the next row's init creates another under
// the same name.
void TestCli::cleanup()
{
    // After this m_sim is null until the next init.
    m_sim.reset();
}

// Builds the environment and the command line, starts the child with standard input already closed
// and optionally signals it. It then lets finishedRun gather the outcome and adds the elapsed
// time; the child is waited for inside this call.
Run TestCli::run(const QStringList &arguments, bool withPort, const QString &outputFile,
                 int signalAfterMs, int signalNumber)
{
    // A local process: each call is one independent run of the program.
    QProcess process;
    // The user's own setup.cfg stays out of the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only HOME is replaced; every other variable is inherited from the test.
    environment.insert("HOME", m_home.path());
    // Must come before start(), as the environment is read when the process starts.
    process.setProcessEnvironment(environment);
    // With a file set, the child's standard output goes there (for instance /dev/full) and
    // result.out stays empty.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    // withPort=false drops all three options, not only --port: versionNamesTheLicence needs none
    // of them, and portIsHeldWhateverItsName passes its own --port.
    const QStringList line = {"--port", m_sim->portPath(), "--baud", "9600", "--protocol", "ks"};
    // Started before process start so elapsedMs includes the program's own start-up.
    QElapsedTimer clock;
    clock.start();
    // The line's options come first and the row's arguments after them, so rows such as "bad
    // protocol" give --protocol a second time.
    process.start(PULTIMO_CLI_PATH, (withPort ? line : QStringList{}) + arguments);
    // The child reads end-of-file on standard input at once; the prompted half of
    // commissionSaysWhatItWaitsFor relies on this.
    process.closeWriteChannel();
    // Example: with 500 ms the signal goes half a second after the simulator first received a
    // request, unless the program has finished by then.
    if (signalAfterMs > 0) {
        // Counted from the first request: a slow start (a sanitizer build, a busy machine) must
        // not see the signal before the program has set up its handler.
        const QDeadlineTimer started(30000);
        // qWait keeps the event loop turning while polling; after 30 s without a request the delay
        // is counted anyway.
        while (m_sim->receivedCount() == 0 && !started.hasExpired())
            QTest::qWait(10);
        // The signal is sent only if the child is still running after signalAfterMs; a program
        // that ends first is never signalled.
        if (!process.waitForFinished(signalAfterMs))
            ::kill(pid_t(process.processId()), signalNumber);
    }
    // The clock is read after finishedRun so elapsedMs covers the whole run.
    Run result{finishedRun(process)};
    // Read only by everyCommandEndsWhateverTheLineDoes.
    result.elapsedMs = clock.elapsed();
    return result;
}

// Overwrites any earlier file of the same name, which matters because rows share the home.
QString TestCli::writeFile(const QString &name, const QByteArray &bytes) const
{
    // The path is inside m_home, so each name is the same across rows.
    QFile out(file(name));
    // A short write also counts as failure, so a partly written plan or profile is never handed to
    // the program.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    // The full path, ready to go into the program's arguments.
    return out.fileName();
}

void TestCli::exitCodes_data()
{
    // Appended after the line's options by run().
    QTest::addColumn<QStringList>("arguments");
    // Only the last two rows silence the simulator.
    QTest::addColumn<bool>("silent");
    // Also decides whether standard error is checked, in exitCodes.
    QTest::addColumn<int>("exitCode");
    // --help is the only row expecting 0.
    QTest::newRow("help") << QStringList{"--help"} << false << 0;
    // Nothing after the line's options: the program is given no command.
    QTest::newRow("no command") << QStringList{} << false << 2;
    QTest::newRow("unknown command") << QStringList{"erase"} << false << 2;
    // --count belongs to poll, so find with it is a usage error.
    QTest::newRow("option of another command") << QStringList{"find", "--count", "3"} << false << 2;
    // The later --protocol rtu follows the line's --protocol ks.
    QTest::newRow("bad protocol") << QStringList{"--protocol", "rtu", "find"} << false << 2;
    // diff without its profile argument.
    QTest::newRow("missing profile file") << QStringList{"diff"} << false << 2;
    // commission with a plan but no --report.
    QTest::newRow("commission without report")
        << QStringList{"commission", "plan.csv"} << false << 2;
    // plan needs --addresses.
    QTest::newRow("plan without addresses") << QStringList{"plan"} << false << 2;
    // A range with three parts is refused by plan.
    QTest::newRow("plan, three-part range")
        << QStringList{"plan", "--addresses=1-2-3"} << false << 2;
    // The same range is refused by scan, given as a separate argument.
    QTest::newRow("scan, three-part range")
        << QStringList{"scan", "--addresses", "1-2-3"} << false << 2;
    // --serial-from is a plan option and is refused by find.
    QTest::newRow("plan option elsewhere")
        << QStringList{"find", "--serial-from", "5"} << false << 2;
    // A port path that does not exist; the simulator is still running but unused.
    QTest::newRow("no port") << QStringList{"--port", "/nonexistent/tty", "find"} << false << 4;
    // read-all against a silent unit expects 3.
    QTest::newRow("silent device") << QStringList{"read-all"} << true << 3;
    // scan over two speeds with no unit answering on either.
    QTest::newRow("silent line, scan")
        << QStringList{"scan", "--bauds", "9600,115200"} << true << 3;
}

// Sets the simulator's silence from the row, runs, and checks the exit code and, for codes from 3
// on, the shape of the message.
void TestCli::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, silent);
    QFETCH(int, exitCode);
    // Set before the run so the unit never answers any request of that row.
    m_sim->setSilent(silent);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // The usage rows (exit 2) are not checked for this separator.
    if (exitCode >= 3) // the port's name and the window's words
        QVERIFY2(result.err.contains(": "), qPrintable(result.err));
}

// The one run with no line options at all.
void TestCli::versionNamesTheLicence()
{
    // withPort=false: --version takes no port.
    const Run result = run({"--version"}, false);
    QCOMPARE(result.exitCode, 0);
    // The first line must be exactly the name and the build's version, followed by a newline.
    QVERIFY2(result.out.startsWith(QStringLiteral("pultimo-cli " PULTIMO_VERSION "\n")),
             qPrintable(result.out));
    // The licence identifier must appear anywhere in the output.
    QVERIFY2(result.out.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(result.out));
}

// The unit speaks Modbus at 17 while the line's options say ks, so a find that reports address=17
// protocol=mb must look beyond the protocol it was given.
void TestCli::findsTheDevice()
{
    // The only device on the line.
    m_sim->setDevices({*LineDevice::fromSpec("mb:17")});
    const Run found = run({"find"});
    QCOMPARE(found.exitCode, 0);
    QCOMPARE(found.out, QStringLiteral("address=17 protocol=mb\n"));
}

// Reads unit 1 into a profile, compares it with unit 2 (exit 1, brightness differs), writes it
// there and compares again (exit 0).
void TestCli::profileRoundTrip()
{
    // Unit 2's settings differ from unit 1's, which keeps the simulator's own brightness 1
    // according to the diff row checked below.
    DeviceState other;
    other.brightness = 0;
    other.setpoint1 = 33;
    // Device 0 answers ks at 1, device 1 answers Modbus at 2; state(i) indexes them in this order.
    m_sim->setDevices({*LineDevice::fromSpec("ks:1"), *LineDevice::fromSpec("mb:2", other)});
    const QString profile = file("unit1.json");
    // Without --address, read-all reaches device 0.
    QCOMPARE(run({"read-all", "-o", profile}).exitCode, 0);

    // Switches both the protocol and the address for the second unit.
    const QStringList second = {"--protocol", "mb", "--address", "2"};
    const Run before = run(second + QStringList{"diff", profile});
    // Exit 1 is diff's answer for a difference, not a failure.
    QCOMPARE(before.exitCode, 1);
    // Columns: setting, profile value, unit value, verdict; here 1 in the profile, 0 on the unit.
    QVERIFY2(before.out.contains(QRegularExpression("brightness +1 +0 +differs")),
             qPrintable(before.out));
    // diff wrote nothing: the second device still holds 0.
    QCOMPARE(m_sim->state(1).brightness, 0);

    const Run written = run(second + QStringList{"write-all", profile});
    QCOMPARE(written.exitCode, 0);
    // Both value columns show 90 and the row reads OK after the write.
    QVERIFY2(written.out.contains(QRegularExpression("setpoint1 +90 +90 +OK")),
             qPrintable(written.out));
    // After write-all the same diff finds nothing to report.
    QCOMPARE(run(second + QStringList{"diff", profile}).exitCode, 0);
}

// setpoint1 300 makes the profile invalid; the program must refuse before sending anything.
void TestCli::invalidProfileWritesNothing()
{
    const QString profile = file("bad.json");
    QFile text(profile);
    QVERIFY(text.open(QIODevice::WriteOnly));
    // Written by hand rather than with writeFile so the file is closed before the run.
    text.write(R"({"format": "pultimo-485 device profile", "version": 1, "brightness": 1,
                   "setpoint1": 300})");
    text.close();
    const Run result = run({"write-all", profile});
    // The same code as the usage errors.
    QCOMPARE(result.exitCode, 2);
    // The message names the setting in guillemets.
    QVERIFY2(result.err.contains("«setpoint1»"), qPrintable(result.err));
    // Nothing reached the line: validation comes before any request.
    QCOMPARE(m_sim->receivedCount(), 0);
}

// --count 4 gives four readings plus the header, five lines in all.
void TestCli::pollsReadingsAsCsv()
{
    // --params 1,3 asks parameters 1 and 3 in turn every 10 ms.
    const Run result = run({"poll", "--params", "1,3", "--interval", "10", "--count", "4"});
    QCOMPARE(result.exitCode, 0);
    // SkipEmptyParts drops the empty string after the final newline.
    const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), QStringLiteral("time,param,value,unit"));
    // Parameters 1 and 3 in turn, each with its unit.
    QVERIFY2(lines[1].contains(QRegularExpression(",1,[-0-9.]+,V$")), qPrintable(lines[1]));
    // The unit is taken from the end of the line: V for parameter 1, Hz for parameter 3.
    QVERIFY2(lines[2].contains(QRegularExpression(",3,[-0-9.]+,Hz$")), qPrintable(lines[2]));
}

// switch moves the unit from ks to Modbus and prints the new protocol.
void TestCli::switchesTheProtocol()
{
    // Uses the line's ks options.
    const Run result = run({"switch"});
    QCOMPARE(result.exitCode, 0);
    // The printed protocol is the one switched to.
    QCOMPARE(result.out, QStringLiteral("protocol=mb\n"));
    // QTRY keeps polling because the simulator's state may change after the process has ended.
    QTRY_COMPARE(m_sim->state().protocol, kProtocolModbus);
}

// Seven commands times five faults make 35 rows; each row lists the exit codes it accepts.
void TestCli::everyCommandEndsWhateverTheLineDoes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LineFault>("fault");
    QTest::addColumn<QList<int>>("exitCodes");
    // %PROFILE% is replaced by a written profile's path in the test itself.
    const QList<std::pair<const char *, QStringList>> commands = {
        {"find", {"find"}},
        {"scan", {"scan", "--bauds", "9600", "--protocols", "ks", "--addresses", "1-3"}},
        {"read-all", {"read-all"}},
        {"write-all", {"write-all", "%PROFILE%"}},
        {"diff", {"diff", "%PROFILE%"}},
        {"poll", {"poll", "--interval", "10", "--count", "3"}},
        {"switch", {"switch"}},
    };
    // Only 3 counts as a proper failure here.
    const QList<int> failed = {3};
    for (const auto &[name, arguments] : commands) {
        // Only diff may also end with 1, for a difference found.
        const bool compares = arguments.first() == "diff";
        // For example, "diff, replies split with noise" accepts 0, 1 or 3, while "diff, every
        // reply lost" accepts only 3.
        const QList<int> done = compares ? QList<int>{0, 1} : QList<int>{0};
        // Replies in pieces with noise after them may run into the next request's reply: a
        // command may fail on that, but must say so; poll counts it and goes on.
        const QList<int> doneOrFailed = arguments.first() == "poll" ? done : done + failed;
        // Every reply dropped: every command, poll included, must fail with 3.
        QTest::addRow("%s, every reply lost", name) << arguments << LineFault::Drop << failed;
        // Same as for lost replies: only 3.
        QTest::addRow("%s, every reply garbled", name) << arguments << LineFault::Corrupt << failed;
        // The only fault whose accepted codes depend on the command.
        QTest::addRow("%s, replies split with noise", name)
            << arguments << LineFault::SplitWithExtra << doneOrFailed;
        // A silent line fails like a lost one.
        QTest::addRow("%s, silent line", name) << arguments << LineFault::Silent << failed;
        // Stray bytes come only once, before the first request, so every command must still
        // succeed.
        QTest::addRow("%s, stray bytes before the first request", name)
            << arguments << LineFault::StrayBytes << done;
    }
}

// Turns the row's fault into simulator settings, runs the command, and checks that it ends within
// the bound with one of the accepted codes and, on 3, names the port.
void TestCli::everyCommandEndsWhateverTheLineDoes()
{
    // Non-const because the placeholder is replaced in place.
    QFETCH(QStringList, arguments);
    QFETCH(LineFault, fault);
    QFETCH(QList<int>, exitCodes);
    // Rows without the placeholder are left as they are; the profile is rewritten for every row.
    arguments.replaceInStrings("%PROFILE%", writeFile("profile.json", kProfile));
    // Each field is set from the row, so no field keeps a value from any other fault kind.
    Faults faults;
    // 1.0 makes every reply lost, 0.0 none.
    faults.drop = fault == LineFault::Drop ? 1.0 : 0.0;
    // 1.0 makes every reply garbled.
    faults.corrupt = fault == LineFault::Corrupt ? 1.0 : 0.0;
    // Split and extra bytes go together only in the SplitWithExtra row.
    faults.split = fault == LineFault::SplitWithExtra;
    // Two extra bytes with every split reply.
    faults.extra = fault == LineFault::SplitWithExtra ? 2 : 0;
    m_sim->setFaults(faults, 21);
    // Silence is a separate switch from the faults.
    m_sim->setSilent(fault == LineFault::Silent);
    // Queued before the program starts, so they are on the line ahead of its first request.
    if (fault == LineFault::StrayBytes)
        m_sim->putOnLine(QByteArray::fromHex("01020304"));

    // With the default port and no signal.
    const Run result = run(arguments);
    // finished false means the process did not end on its own; the bound applies to all 35 rows.
    QVERIFY2(result.finished && result.elapsedMs < kBoundMs,
             qPrintable(QStringLiteral("%1 ms").arg(result.elapsedMs)));
    // The message includes the code and standard error to show why.
    QVERIFY2(exitCodes.contains(result.exitCode),
             qPrintable(QStringLiteral("exit %1: %2").arg(result.exitCode).arg(result.err)));
    // The message must begin with the port path followed by ": ".
    if (result.exitCode == 3) // the port, then why, in the window's words
        QVERIFY2(result.err.contains(m_sim->portPath() + ": "), qPrintable(result.err));
}

// Eight conditions times six commands, less one, make 47 rows.
void TestCli::copesWithTheLineAsItIs_data()
{
    // How the line differs, from the LineCondition enum.
    QTest::addColumn<LineCondition>("condition");
    // One of the six commands named in the loop below.
    QTest::addColumn<QString>("command");
    // Names for the row titles, in the enum's order.
    const std::pair<const char *, LineCondition> conditions[] = {
        {"clean", LineCondition::Clean},
        {"noise after", LineCondition::NoiseAfter},
        {"latency 16 ms", LineCondition::Latency},
        {"echo", LineCondition::Echo},
        {"slow unit 30 ms", LineCondition::SlowUnit},
        {"split", LineCondition::Split},
        {"native unit answering the Modbus discovery", LineCondition::NativeAnswersModbusDiscovery},
        {"unit answering from another address", LineCondition::OtherAddress},
    };
    // Every condition is tried against each command.
    for (const auto &[name, condition] : conditions) {
        // commission rows go through commission(); the others through run().
        for (const char *command :
             {"find", "scan", "read-all", "write-all", "poll", "commission"}) {
            // The unit names 13 in its discovery answer, and is never heard at its own address:
            // the search cannot read its number and waits for a unit it can take.
            if (condition == LineCondition::OtherAddress && command == QLatin1String("commission"))
                continue;
            // Row titles such as "echo, read-all".
            QTest::addRow("%s, %s", name, command) << condition << QString::fromLatin1(command);
        }
    }
}

// Builds the line's faults and one unit from the condition, then runs the command and checks a
// complete, correct result, or for OtherAddress the reply-from-another message.
void TestCli::copesWithTheLineAsItIs()
{
    // The row's line condition.
    QFETCH(LineCondition, condition);
    // The row's command name.
    QFETCH(QString, command);
    // Only the fields this condition needs are set.
    Faults faults;
    // Pieces 30..100 ms apart, as in the enum.
    faults.split = condition == LineCondition::Split;
    // noiseAfterMs is set for every row, but noise appears only when noiseAfter is 2.
    faults.noiseAfter = condition == LineCondition::NoiseAfter ? 2 : 0;
    faults.noiseAfterMs = 15;
    // 16 ms only in the Latency row.
    faults.latencyMs = condition == LineCondition::Latency ? 16 : 0;
    // Echo only in the Echo row.
    faults.echo = condition == LineCondition::Echo;
    m_sim->setFaults(faults, 11);
    // A unit with default state except what follows.
    LineDevice unit;
    unit.state.brightness = 0; // the profile's 1 is a change
    // The delay belongs to the unit, not the line's faults, so commission() keeps it by taking
    // unit as played.
    unit.answerDelayMs = condition == LineCondition::SlowUnit ? 30 : 0;
    // Only OtherAddress sets answerAs; per the expected messages, its replies then name 13.
    unit.answerAs = condition == LineCondition::OtherAddress ? 13 : 0;
    // One unit on the line.
    m_sim->setDevices({unit});
    // Only the discovery row narrows the search to Modbus, so the native unit is asked nothing
    // else.
    const QStringList searched = condition == LineCondition::NativeAnswersModbusDiscovery
                                     ? QStringList{"--bauds", "9600", "--protocols", "mb"}
                                     : QStringList{"--bauds", "9600"};

    // Commissions one plan row with --scan and the given search options, then checks the result
    // line and that the profile reached the unit.
    if (command == "commission") {
        // One row: address 2, serial 501, a year, no profile of its own.
        const QString plan = writeFile("plan.csv", "address,serial,year,profile\n2,501,2026,\n");
        // A report left by an earlier row would make the run resume.
        QFile::remove(file("report.csv"));
        // commission() plays the unit with its delay and answerAs, using its state as the one
        // unit.
        const Run result =
            commission(QStringList{plan, "--report", file("report.csv"), "--profile",
                                   writeFile("unit.json", kProfile), "--auto", "--scan"} +
                           searched,
                       {unit.state}, unit);
        // Standard error in the message tells why it failed.
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The one line for the plan's row.
        QCOMPARE(result.out, QStringLiteral("row=1 address=2 serial=501 result=ok\n"));
        // State recorded as the line came out; 1 comes from kProfile, since the unit started at 0.
        QCOMPARE(m_unitsDone.first().brightness, 1);
        return;
    }
    // Built in full for every row, so profile.json is written even when another command runs.
    const QHash<QString, QStringList> arguments = {
        {"find", {"find"}},
        {"scan", QStringList{"scan"} + searched},
        {"read-all", {"read-all"}},
        {"write-all", {"write-all", writeFile("profile.json", kProfile)}},
        {"poll", {"poll", "--interval", "10", "--count", "6"}},
    };
    // Looked up by the row's command.
    const Run result = run(arguments[command]);
    // Used for both the failure branch and the expected find and scan output.
    const bool otherAddress = condition == LineCondition::OtherAddress;
    // read-all, write-all and poll address the unit at 1 and get replies naming 13, so they must
    // fail.
    if (otherAddress && command != "find" && command != "scan") {
        // The same code as the line failures.
        QCOMPARE(result.exitCode, 3);
        // The message gives the address the reply carried.
        QVERIFY2(result.err.contains(QStringLiteral("Ответ от другого прибора (адрес 13)")),
                 qPrintable(result.err));
        return;
    }
    // Every other case must succeed.
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // find and scan print what the unit's own discovery answer gives.
    if (command == "find") {
        QCOMPARE(result.out, otherAddress ? QStringLiteral("address=13 protocol=ks\n")
                                          : QStringLiteral("address=1 protocol=ks\n"));
    } else if (command == "scan") {
        // Nobody answers at 13: the unit is named as it named itself, without its number.
        QCOMPARE(result.out,
                 otherAddress
                     ? QStringLiteral("baud=9600 protocol=ks address=13 serial=- year=-\n")
                     : QStringLiteral("baud=9600 protocol=ks address=1 serial=1234 year=2024\n"));
    } else if (command == "read-all") {
        // Without -o the profile comes on standard output as JSON.
        const QJsonObject profile = QJsonDocument::fromJson(result.out.toUtf8()).object();
        // Exactly the parameters 1 to 3, and no others.
        QCOMPARE(profile.value("parameters").toObject().keys(), (QStringList{"1", "2", "3"}));
        // The simulated unit's serial.
        QCOMPARE(profile.value("identity").toObject().value("serial").toInt(), 1234);
        // The address the unit was read at.
        QCOMPARE(profile.value("address").toInt(), 1);
        // The text and second setpoint are present too.
        QVERIFY2(profile.contains("info") && profile.contains("setpoint2"), qPrintable(result.out));
    } else if (command == "write-all") {
        // The write went through despite the condition.
        QCOMPARE(m_sim->state().brightness, 1);
    } else {
        // poll with --count 6: six readings plus the header line.
        QCOMPARE(result.out.count(u'\n'), 1 + 6);
    }
}

// One reply in five lost and one in five garbled, polled twelve times with failures shown as rows.
void TestCli::pollGoesOnThroughFailures()
{
    // Only drop and corrupt are set.
    Faults faults;
    // A probability of 0.2 per reply.
    faults.drop = 0.2;
    faults.corrupt = 0.2;
    m_sim->setFaults(faults, 7);
    // --failures-as-rows adds a failure column.
    const Run result = run({"poll", "--interval", "10", "--count", "12", "--failures-as-rows"});
    // Failures do not change the exit code.
    QCOMPARE(result.exitCode, 0);
    // Header first, then one row per reading or failure.
    const QStringList rows = result.out.split('\n', Qt::SkipEmptyParts);
    // With the failure column the header has five fields.
    QCOMPARE(rows.first(), QStringLiteral("time,param,value,unit,failure"));
    // A reading: value and unit, then an empty failure field.
    const QStringList readings = rows.filter(QRegularExpression(",[-0-9.]+,[A-Za-z]+,$"));
    // A failure: parameter 1, 2 or 3, empty value and unit, then the failure text.
    const QStringList failures = rows.filter(QRegularExpression(",[123],,,\\S"));
    // Exactly twelve readings: --count counts readings, so failures add rows beyond twelve.
    QCOMPARE(readings.size(), 12);
    // With these probabilities some failure must appear.
    QVERIFY2(!failures.isEmpty(), qPrintable(result.out));
    // Every row but the header is a reading or a failure.
    QCOMPARE(readings.size() + failures.size(), rows.size() - 1);
    // Each failure on standard error too, its kind counted on its own.
    const QStringList errors = result.err.split('\n', Qt::SkipEmptyParts);
    // One line of standard error per failure row.
    QCOMPARE(errors.size(), failures.size());
    // The first failure line ends with its count in parentheses.
    QVERIFY2(errors.first().endsWith("(1)"), qPrintable(errors.first()));
}

// Polls with no --count, then closes the simulator under it; the program must end with 3 and a
// read error.
void TestCli::pollEndsWhenThePortIsLost()
{
    // Started directly, not through run(), so the port can be closed while the program runs.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home.path());
    // HOME set as in run(), keeping the user's setup.cfg out.
    process.setProcessEnvironment(environment);
    // No --count: only the lost port can end this poll.
    process.start(PULTIMO_CLI_PATH, {"--port", m_sim->portPath(), "--baud", "9600", "--protocol",
                                     "ks", "poll", "--interval", "10"});
    // Fails the test at once if the program cannot be started.
    QVERIFY(process.waitForStarted());
    // Polling is under way: readings have come.
    QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 100, 10000);
    // The program's port goes away under it.
    m_sim->close();
    // Ten seconds for the program to notice and end.
    QVERIFY(process.waitForFinished(10000));
    // Read after the process ends, all at once.
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Standard error is shown if the code differs.
    QVERIFY2(process.exitCode() == 3, qPrintable(err));
    // The read error message in Russian.
    QVERIFY2(err.contains("Ошибка чтения из порта"), qPrintable(err));
}

// Modbus addresses the program must refuse before sending, and one native address that is sent and
// gets no answer.
void TestCli::modbusRefusesAddressesOfNoOneUnit_data()
{
    // Given after the line's options, so these --protocol and --address values follow the
    // defaults.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");
    // Each row appends the address value and a command.
    const QStringList modbus = {"--protocol", "mb", "--address"};
    // 0 is the broadcast address.
    QTest::newRow("0, a broadcast") << modbus + QStringList{"0", "read-all"} << 2 << "--address";
    // 248 is refused like the other addresses outside the slave range.
    QTest::newRow("248") << modbus + QStringList{"248", "read-all"} << 2 << "--address";
    // 256 is one over the byte range and lands on 0, per the row name.
    QTest::newRow("256, slave 0") << modbus + QStringList{"256", "switch"} << 2 << "--address";
    // 268 - 256 = 12, the address of the simulated unit, so a truncated 268 would reach a real
    // unit.
    QTest::newRow("268, slave 12") << modbus + QStringList{"268", "poll"} << 2 << "--address";
    // The address comes from the profile via --with-address, and the message names the profile
    // key.
    QTest::newRow("profile's 999")
        << modbus + QStringList{"12", "write-all", "--with-address", "%ADDRESS999%"} << 2
        << "«address»";
    // Over ks, 268 is sent; no ks unit is on the line, so the run ends with 3.
    QTest::newRow("native 268 is an address")
        << QStringList{"--address", "268", "read-all"} << 3 << "Прибор не отвечает";
}

// The line holds only a Modbus unit at 12.
void TestCli::modbusRefusesAddressesOfNoOneUnit()
{
    // Non-const so the placeholder can be replaced.
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, named);
    // One Modbus unit at 12.
    m_sim->setDevices({*LineDevice::fromSpec("mb:12")});
    // far.json is written for every row; only the row with the placeholder uses it.
    arguments.replaceInStrings(
        "%ADDRESS999%",
        writeFile("far.json", R"({"format": "pultimo-485 device profile", "version": 1,
                                  "address": 999})"));
    // With the line's options first.
    const Run result = run(arguments);
    // 2 for the Modbus rows, 3 for the native one.
    QCOMPARE(result.exitCode, exitCode);
    // Each row's message must name the option, key or failure.
    QVERIFY2(result.err.contains(named), qPrintable(result.err));
    // For a refused address, nothing at all reaches the line.
    if (exitCode == 2)
        QCOMPARE(m_sim->receivedCount(), 0);
}

// Profile paths diff must refuse before touching the line: a device, a FIFO, a file over 1 MiB,
// unreadable JSON and a missing file.
void TestCli::profileFilesAreReadBounded_data()
{
    // Placeholders are replaced by paths in the test.
    QTest::addColumn<QString>("path");
    // The text standard error must contain.
    QTest::addColumn<QString>("why");
    // A character device that never ends.
    QTest::newRow("a device") << "/dev/zero"
                              << "не является обычным файлом";
    // A FIFO with no writer.
    QTest::newRow("a pipe") << "%FIFO%"
                            << "не является обычным файлом";
    // The size the message names is 1 MiB.
    QTest::newRow("over a mebibyte") << "%BIG%"
                                     << "файл больше 1048576 байт";
    // JSON that does not parse.
    QTest::newRow("not JSON") << "%BROKEN%"
                              << "строка не закрыта кавычкой";
    // A path that does not exist.
    QTest::newRow("missing") << "%MISSING%"
                             << "файл не найден";
}

// Makes all placeholder files each row, because the home is shared, then checks diff's refusal,
// message and silence on the line.
void TestCli::profileFilesAreReadBounded()
{
    // Non-const so the placeholder can be replaced.
    QFETCH(QString, path);
    QFETCH(QString, why);
    // The FIFO's path in the shared home.
    const QString fifo = file("fifo.json");
    // A FIFO left by an earlier row would make mkfifo fail.
    QFile::remove(fifo);
    // Made every row, used only by the pipe row.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each replace is a no-op for rows without its placeholder.
    path.replace("%FIFO%", fifo);
    // 1024 × 1024 + 1 = 1048577 bytes, one over the 1048576 in the message.
    path.replace("%BIG%", writeFile("big.json", QByteArray(1024 * 1024 + 1, ' ')));
    // The JSON here is not complete.
    path.replace("%BROKEN%", writeFile("broken.json", R"({"version": "1")"));
    // Never created.
    path.replace("%MISSING%", file("missing.json"));
    // diff reads its profile before it talks to the unit.
    const Run result = run({"diff", path});
    // Refused like a usage error.
    QCOMPARE(result.exitCode, 2);
    // The file is named first, not the port.
    QCOMPARE(result.err.left(path.size() + 2), path + ": ");
    // The message's reason.
    QVERIFY2(result.err.contains(why), qPrintable(result.err));
    // Nothing reached the line.
    QCOMPARE(m_sim->receivedCount(), 0);
}

// Outputs that cannot be written must end with 5: a full device as standard output, or -o into a
// folder that does not exist.
void TestCli::failedOutputIsAnError_data()
{
    // %HOME% is replaced by the home path.
    QTest::addColumn<QStringList>("arguments");
    // Empty: standard output left to the test.
    QTest::addColumn<QString>("standardOutput");
    // The text standard error must contain.
    QTest::addColumn<QString>("why");
    // /dev/full refuses every write with ENOSPC, whose text is expected.
    QTest::newRow("read-all to a full disk") << QStringList{"read-all"} << "/dev/full"
                                             << "No space left on device";
    // poll with two readings, written to /dev/full.
    QTest::newRow("poll to a full disk") << QStringList{"poll", "--count", "2"} << "/dev/full"
                                         << "No space left on device";
    // The folder none is never made.
    QTest::newRow("read-all -o into no folder")
        << QStringList{"read-all", "-o", "%HOME%/none/unit.json"} << QString() << "none/unit.json";
}

// Runs with standard output redirected when the row names a file, then checks 5 and the message.
void TestCli::failedOutputIsAnError()
{
    // Non-const so %HOME% can be replaced.
    QFETCH(QStringList, arguments);
    QFETCH(QString, standardOutput);
    QFETCH(QString, why);
    // Puts the missing folder inside the home.
    arguments.replaceInStrings("%HOME%", m_home.path());
    // run() sends the child's standard output to the row's file.
    const Run result = run(arguments, true, standardOutput);
    // Failed output has its own code.
    QCOMPARE(result.exitCode, 5);
    // Standard error is shown if the reason is absent.
    QVERIFY2(result.err.contains(why), qPrintable(result.err));
}

// Each reply delayed 200 ms, SIGINT 500 ms into write-all: early settings may be written, info
// must be listed as not written.
void TestCli::interruptedWriteAllSaysWhatItDidNotWrite()
{
    // Replies slow enough for the signal to come early in the write.
    Faults slow;
    // 200 ms per reply.
    slow.delayMs = 200;
    // Only the delay is set.
    m_sim->setFaults(slow);
    // Four settings, info last.
    const QString profile =
        writeFile("profile.json", R"({"format": "pultimo-485 device profile", "version": 1,
                                      "brightness": 1, "setpoint1": 90, "setpoint2": -10,
                                      "info": "unit 12"})");
    // SIGINT is the default signal; 500 ms after the first request.
    const Run result = run({"write-all", profile}, true, {}, 500);
    // An interrupted write ends with 3.
    QCOMPARE(result.exitCode, 3);
    // The info row: value, a dash for the unit's value, then "not written".
    QVERIFY2(result.out.contains(QRegularExpression("info +unit 12 +- +not written")),
             qPrintable(result.out));
    // The not-written list ends with setpoint2 and info.
    QVERIFY2(result.err.contains(QRegularExpression("Не записаны: .*setpoint2, info")),
             qPrintable(result.err));
}

// A unit answering as 13 must produce the reply-from-another message, not a checksum one.
void TestCli::replyInAnothersNameEndsWithItsOwnMessage()
{
    // A default unit whose replies name 13.
    LineDevice unit;
    unit.answerAs = 13;
    // The only unit on the line.
    m_sim->setDevices({unit});
    // read-all at the default address.
    const Run result = run({"read-all"});
    // The line failure code.
    QCOMPARE(result.exitCode, 3);
    // The message names 13.
    QVERIFY2(result.err.contains(QStringLiteral("Ответ от другого прибора (адрес 13)")),
             qPrintable(result.err));
    // The reply's own message replaces the checksum one.
    QVERIFY2(!result.err.contains(QStringLiteral("контрольной суммы")), qPrintable(result.err));
}

// A poll with no --count stopped by SIGINT after a second must end with 0 and a complete last
// line.
void TestCli::signalEndsAPollInOrder()
{
    // SIGINT by default.
    const Run result = run({"poll", "--interval", "10"}, true, {}, 1000);
    // A signal ends a poll without an error.
    QCOMPARE(result.exitCode, 0);
    // The last output line is complete.
    QVERIFY(result.out.endsWith('\n'));
    // The port's lock went with the port: nothing is left to be found stale by the next run.
    const QString lock = QStringLiteral("/var/lock/LCK..") + m_sim->portPath().replace('/', '_');
    // The path is shown if the lock exists.
    QVERIFY2(!QFile::exists(lock), qPrintable(lock));
}

// Runs commission with the line's options, answering each "нажмите Enter" with a newline. As each
// result line comes out, it records the simulator's state in m_unitsDone and puts the next unit of
// units on the line. Waits up to 120 s, killing the program after that.
Run TestCli::commission(const QStringList &arguments, const QList<DeviceState> &units,
                        LineDevice played)
{
    // Each unit replaces the whole device list, so exactly one unit is on the line at a time, and
    // played keeps its delay and answerAs.
    const auto putOnLine = [&](const DeviceState &unit) {
        // played is this call's own copy, changed in place.
        played.state = unit;
        // Replaces whatever the previous unit was.
        m_sim->setDevices({played});
    };
    // The first unit is there before the program starts; units must not be empty.
    putOnLine(units.first());
    // Local; the connections below end with it.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home.path());
    process.setProcessEnvironment(environment);
    // Filled as the output comes, not by finishedRun.
    Run result;
    // Index of the next unit to put on the line; unit 0 is already there.
    qsizetype next = 1;
    // Each run starts with an empty list.
    m_unitsDone.clear();
    // Reads complete lines only; a partial line waits for the next signal or the final call.
    const auto readUnits = [&] {
        // Several lines in one signal are each handled.
        while (process.canReadLine()) {
            // Each line is appended as it arrives.
            result.out += QString::fromUtf8(process.readLine());
            // Recorded before the next unit replaces it, so entry i holds the unit line i was
            // about.
            m_unitsDone << m_sim->state();
            // After the last unit, the line keeps the last one.
            if (next < units.size())
                putOnLine(units[next++]);
        }
    };
    // The process is the sender, so the connection goes when process is destroyed at return,
    // before the captured locals do.
    connect(&process, &QProcess::readyReadStandardOutput, this, readUnits);
    // Standard error is read as it comes, so prompts can be answered.
    connect(&process, &QProcess::readyReadStandardError, this, [&] {
        // Each chunk is read whole.
        const QString text = QString::fromUtf8(process.readAllStandardError());
        // Appended to the result.
        result.err += text;
        // One newline per prompt found in this chunk.
        for (qsizetype i = 0; i < text.count(QStringLiteral("нажмите Enter")); ++i)
            process.write("\n");
    });
    // The same line options as run().
    const QStringList line = {"--port", m_sim->portPath(), "--baud", "9600", "--protocol", "ks"};
    // The subcommand is fixed here; arguments hold the plan and options.
    process.start(PULTIMO_CLI_PATH, line + QStringList{"commission"} + arguments);
    // Two minutes for the whole plan.
    result.finished = process.waitForFinished(120000);
    // Only if the time ran out.
    if (!result.finished)
        process.kill();
    // Waits again so the killed process is reaped before its output is read.
    process.waitForFinished();
    // Collects lines still buffered when the process ended.
    readUnits();
    // What is left on standard error; no prompt is answered any more.
    result.err += QString::fromUtf8(process.readAllStandardError());
    // Read after the final wait.
    result.exitCode = process.exitCode();
    // elapsedMs stays 0 here.
    return result;
}

// plan with 2-4, serial 501 and a year gives three rows with serials 501, 502, 503; over Modbus
// the range 240-250 is refused.
void TestCli::plansTheCommonCase()
{
    // --serial-from counts up one per address.
    const Run planned =
        run({"plan", "--addresses", "2-4", "--serial-from", "501", "--year", "2026"});
    // Success.
    QCOMPARE(planned.exitCode, 0);
    // The header, then one row per address with an empty profile field.
    QCOMPARE(planned.out, QStringLiteral("address,serial,year,profile\n2,501,2026,\n"
                                         "3,502,2026,\n4,503,2026,\n"));
    // Over Modbus an address beyond the slaves is a usage error.
    const Run beyond = run({"--protocol", "mb", "plan", "--addresses", "240-250"});
    // A usage error, as in modbusRefusesAddressesOfNoOneUnit.
    QCOMPARE(beyond.exitCode, 2);
    // The message names the option.
    QVERIFY2(beyond.err.contains("--addresses"), qPrintable(beyond.err));
}

// The simulated units have serials 1001, 1002, 1003; the plan's third row gives no serial, so that
// unit keeps its own.
void TestCli::commissionsAPlanUnitByUnit_data()
{
    // Added after the plan and report arguments.
    QTest::addColumn<QStringList>("options");
    // Unit number from 1; unit 2 is locked in the locked rows.
    QTest::addColumn<int>("lockedUnit"); // 0: none
    // A report already there before the run; empty means none.
    QTest::addColumn<QByteArray>("earlierReport");
    // Expected result lines in order.
    QTest::addColumn<QStringList>("results");
    // Expected exit code.
    QTest::addColumn<int>("exitCode");
    // The third row has no serial of its own, so the third unit, units[2], keeps 1001 + 2 = 1003.
    const QStringList allOk = {"row=1 address=2 serial=501 result=ok",
                               "row=2 address=3 serial=502 result=ok",
                               "row=3 address=4 serial=1003 result=ok"};
    // --auto runs without prompts.
    QTest::newRow("automatic") << QStringList{"--auto"} << 0 << QByteArray() << allOk << 0;
    // Without --auto each prompt is answered with Enter by commission().
    QTest::newRow("prompted") << QStringList{} << 0 << QByteArray() << allOk << 0;
    // With the second unit locked, row 2 is refused and nothing more is done; exit 3.
    QTest::newRow("locked unit stops the run")
        << QStringList{"--auto"} << 2 << QByteArray()
        << QStringList{allOk[0], "row=2 address=3 serial=502 result=refused"} << 3;
    // With --keep-going the third unit is still done, but the exit code stays 3.
    QTest::newRow("locked unit, keep going")
        << QStringList{"--auto", "--keep-going"} << 2 << QByteArray()
        << QStringList{allOk[0], "row=2 address=3 serial=502 result=refused",
                       "row=3 address=4 serial=1003 result=ok"}
        << 3;
    // The report says row 1 is ok, so the run starts at row 2 with units[0]; row 3 then gets
    // units[1], hence 1002.
    QTest::newRow("resumed after the last ok row")
        << QStringList{"--auto"} << 0
        << QByteArray("time,row,baud,protocol,found_address,address,serial,year,result,"
                      "differences\n2026-01-05T10:00:00,1,9600,ks,1,2,501,2026,ok,\n")
        << QStringList{"row=2 address=3 serial=502 result=ok",
                       "row=3 address=4 serial=1002 result=ok"}
        << 0;
    // All three rows are ok in the report: nothing to do, no output, exit 0.
    QTest::newRow("every row done already")
        << QStringList{"--auto"} << 0
        << QByteArray("time,row,baud,protocol,found_address,address,serial,year,result,"
                      "differences\n2026-01-05T10:00:00,1,9600,ks,1,2,501,2026,ok,\n"
                      "2026-01-05T10:01:00,2,9600,ks,1,3,502,2026,ok,\n"
                      "2026-01-05T10:02:00,3,9600,ks,1,4,1003,2023,ok,\n")
        << QStringList{} << 0;
}

// Makes three units, the plan and an optional earlier report, commissions them, then checks the
// lines, the profile on each ok unit and the report's line count.
void TestCli::commissionsAPlanUnitByUnit()
{
    // Extra options from the row.
    QFETCH(QStringList, options);
    // Which unit is locked, if any.
    QFETCH(int, lockedUnit);
    // The report written before the run.
    QFETCH(QByteArray, earlierReport);
    // Expected result lines.
    QFETCH(QStringList, results);
    // Expected exit code.
    QFETCH(int, exitCode);
    // Three default units.
    QList<DeviceState> units(3);
    // Each unit gets its own serial, lock and brightness.
    for (qsizetype i = 0; i < units.size(); ++i) {
        // 1001, 1002, 1003 by index.
        units[i].serialNumber = uint16_t(1001 + i);
        // lockedUnit 2 locks index 1; 0 locks none.
        units[i].factoryNumberLocked = i + 1 == lockedUnit;
        // 0 so the profile's 1 shows that it was written.
        units[i].brightness = 0;
    }
    // Given with --profile, since the plan's profile fields are empty.
    writeFile("unit.json", kProfile);
    // Three rows; the third has neither serial nor year.
    const QString plan = writeFile("plan.csv", "address,serial,year,profile\n2,501,2026,\n"
                                               "3,502,2026,\n4,,,\n");
    // The home is the same for every row: a report of the row before would be gone on with.
    QFile::remove(file("report.csv"));
    // Only the resumed rows have an earlier report.
    if (!earlierReport.isEmpty())
        writeFile("report.csv", earlierReport);
    // Runs with the three units, one after another.
    const Run result = commission(
        QStringList{plan, "--report", file("report.csv"), "--profile", file("unit.json")} + options,
        units);
    // The run ended within the two minutes.
    QVERIFY(result.finished);
    // Exactly the row's lines, in order.
    QCOMPARE(result.out.split(u'\n', Qt::SkipEmptyParts), results);
    // The row's exit code.
    QCOMPARE(result.exitCode, exitCode);
    // Lines and units match by index.
    for (qsizetype i = 0; i < results.size(); ++i) {
        // Only ok units are expected to hold the profile.
        if (results[i].endsWith("result=ok"))
            QCOMPARE(m_unitsDone[i].brightness, 1); // from the profile
    }
    // The report after the run.
    QFile report(file("report.csv"));
    // It must exist.
    QVERIFY(report.open(QIODevice::ReadOnly));
    // Lines already there, header included.
    const qsizetype earlier = earlierReport.count('\n');
    // Earlier lines, or 1 for a new header, plus one per result: for example 2 + 2 = 4 when
    // resumed, 1 + 3 = 4 when fresh, 4 + 0 = 4 when all were done.
    QCOMPARE(report.readAll().count('\n'), std::max<qsizetype>(earlier, 1) + results.size());
    // A summary is written next to the report.
    QVERIFY(QFile::exists(file("report.html")));
}

// The plan's second row has a two-digit year; the whole plan is refused before any unit is
// touched, even though row 1 is valid.
void TestCli::badPlanSendsNothing()
{
    // Row 1 is valid, row 2 is not.
    const QString plan = writeFile("plan.csv", "address,serial,year,profile\n2,501,2026,\n"
                                               "3,502,26,\n");
    // So the check below sees only what this run made.
    QFile::remove(file("report.csv"));
    // One default unit, so that commission() has something to put on the line.
    const Run result = commission({plan, "--report", file("report.csv")}, {DeviceState{}});
    // Refused like a usage error.
    QCOMPARE(result.exitCode, 2);
    // The message names the row and the column.
    QVERIFY2(result.err.contains(QStringLiteral("строка 2, столбец year")), qPrintable(result.err));
    // Nothing was sent.
    QCOMPARE(m_sim->receivedCount(), 0);
    // No report was started either.
    QVERIFY(!QFile::exists(file("report.csv")));
}

namespace {

// What stands at an output's name before a run.
enum class Target { Fifo, Folder, LinkToFull, Device, LinkToFile, StandardOutput };

// What a name on disk is, without following a link: "fifo", "folder", "device", "file",
// "link to <target>" or "nothing".
QString nodeKind(const QString &path)
{
    // Zeroed so nothing from an earlier call can be read.
    struct stat status = {};
    // lstat does not follow a link, so a link to a FIFO or to /dev/full is reported as a link.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    // The link's target is part of the text, so a link changed to point elsewhere is seen as a
    // change.
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    // A FIFO.
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("fifo");
    // A folder.
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("folder");
    // A character device.
    if (S_ISCHR(status.st_mode))
        return QStringLiteral("device");
    // Everything else, a regular file among them, is reported as "file".
    return QStringLiteral("file");
}

// An empty result means unreadable or empty; the two cannot be told apart.
QByteArray contents(const QString &path)
{
    // Opens the file read-only.
    QFile file(path);
    // A FIFO with no writer would block here; callers use it only on regular files and links to
    // them.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets the Target column go through QFETCH.
Q_DECLARE_METATYPE(Target)

void TestCli::outputsNeverHarmWhatIsThere_data()
{
    // read-all, plan or commission.
    QTest::addColumn<QString>("command");
    // What stands at the output's name.
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("targetName"); // of the output, or of the report's summary
    // The same five targets for each command.
    const QList<std::pair<const char *, Target>> targets = {
        {"a FIFO", Target::Fifo},
        {"a folder", Target::Folder},
        {"a link to a full disk", Target::LinkToFull},
        {"a character device", Target::Device},
        {"a link to a file", Target::LinkToFile},
    };
    // Three commands times five targets make 15 rows.
    for (const char *command : {"read-all", "plan", "commission"}) {
        // Each writes its output, or commission its report, at "out".
        for (const auto &[name, target] : targets)
            QTest::addRow("%s onto %s", command, name) << command << target << "out";
    }
    // The report goes to "out", and out.html, where this row expects the summary, is a FIFO.
    QTest::newRow("commission, its summary onto a FIFO")
        << "commission" << Target::Fifo << "out.html";
    // "-" means standard output.
    QTest::newRow("read-all to -") << "read-all" << Target::StandardOutput << "-";
    // The same for plan.
    QTest::newRow("plan to -") << "plan" << Target::StandardOutput << "-";
}

// Puts the row's target in place, runs the command onto it, and checks that a link to a file or
// standard output is written through while every other target is refused with 5, nothing is sent
// and the name is left as it was.
void TestCli::outputsNeverHarmWhatIsThere()
{
    // The command name.
    QFETCH(QString, command);
    // The target kind.
    QFETCH(Target, target);
    // The name of the target in the home, or "-".
    QFETCH(QString, targetName);
    // "-" is passed through as it is; other names are in the home.
    const QString path = target == Target::StandardOutput ? targetName : file(targetName);
    // Where a link-to-file target points.
    const QString linked = file("linked.txt");
    // Text the linked file starts with.
    const QByteArray earlier = "earlier\n";
    // The home is the same for every row.
    for (const char *name : {"out", "out.html", "linked.txt"}) {
        // Removes a folder if there is one.
        QDir(file(name)).removeRecursively();
        // Removes a file, link or FIFO.
        QFile::remove(file(name));
    }
    // Makes the target.
    switch (target) {
    // A FIFO with no reader.
    case Target::Fifo:
        // mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    // An empty folder.
    case Target::Folder:
        // Made under the home by name.
        QVERIFY(QDir(m_home.path()).mkdir(targetName));
        break;
    // A link whose target refuses every write.
    case Target::LinkToFull:
        // QFile::link makes a symbolic link.
        QVERIFY(QFile::link("/dev/full", path));
        break;
    // A character device.
    case Target::Device:
        // The same device as /dev/full, made in the test's own folder; never opened.
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            QSKIP("A device node cannot be made here (not root, or not allowed)");
        // The device node is in the home only.
        break;
    // A link to an ordinary file.
    case Target::LinkToFile:
        // A report is added to, and only to a report: its file starts empty.
        writeFile("linked.txt", command == "commission" ? QByteArray() : earlier);
        // path becomes a link to linked.txt.
        QVERIFY(QFile::link(linked, path));
        break;
    // Nothing to prepare.
    case Target::StandardOutput:
        // "-" needs nothing.
        break;
    }
    // Recorded before the run for the comparison after it.
    const QString before = nodeKind(path);
    // One plan row for commission.
    const QString plan = writeFile("plan.csv", "address,serial,year,profile\n2,501,2026,\n");
    // commission's report; the same as path unless the row names out.html.
    const QString report = file("out");
    // For commission, path is the report except in the summary row, where it is the FIFO at
    // out.html.
    const QStringList arguments =
        command == "read-all" ? QStringList{"read-all", "-o", path}
        : command == "plan"   ? QStringList{"plan", "--addresses", "2-3", "-o", path}
                              : QStringList{"commission", plan, "--report", report, "--auto"};
    // With the line's options.
    const Run result = run(arguments);

    // These two are the only targets a run may write to.
    if (target == Target::LinkToFile || target == Target::StandardOutput) {
        // Both must succeed.
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The link is still a link to the same file, and "-" is still nothing.
        QCOMPARE(nodeKind(path), before);
        // From the child's standard output or from the linked file.
        const QByteArray written =
            target == Target::StandardOutput ? result.out.toUtf8() : contents(linked);
        // plan without --serial-from gives rows with only the address.
        const QByteArray expected = command == "read-all" ? "\"format\": \"pultimo-485"
                                    : command == "plan"   ? "address,serial,year,profile\n2,,,\n"
                                                          : "time,row,baud";
        // Shows what was written.
        QVERIFY2(written.contains(expected), written.constData());
        // The refusal checks do not apply.
        return;
    }
    // Every other target is refused with 5.
    QCOMPARE(result.exitCode, 5);
    // The message names the target first.
    QVERIFY2(result.err.startsWith(path + ": ") &&
                 result.err.contains("не является обычным файлом"),
             qPrintable(result.err));
    // Refused before any request: commission never reaches the line.
    QCOMPARE(m_sim->receivedCount(), 0);
    // The target is left as it was.
    QCOMPARE(nodeKind(path), before);
    // In the summary row, the report at "out" must not have been started either.
    if (targetName != "out")
        QCOMPARE(nodeKind(report), QStringLiteral("nothing"));
}

// A read-all that fails part-way must keep the previous profile unless --partial is given, and
// even then a unit that refused everything leaves nothing to keep.
void TestCli::failedReadAllKeepsTheProfile_data()
{
    // true: a unit that answers with a Modbus exception.
    QTest::addColumn<bool>("refusing"); // else the unit falls silent after its third reply
    // Whether --partial is given.
    QTest::addColumn<bool>("partial");
    // The text standard error must contain.
    QTest::addColumn<QString>("told");
    // The exception is named.
    QTest::newRow("exception-answering unit") << true << false << "исключение";
    // The same with --partial.
    QTest::newRow("exception-answering unit, --partial") << true << true << "исключение";
    // The unread settings are listed.
    QTest::newRow("unit falls silent") << false << false << "Не прочитаны: ";
    // The only row where a partial profile is written.
    QTest::newRow("unit falls silent, --partial") << false << true << "Не прочитаны: ";
}

// First writes a good profile from the default unit, then repeats read-all into it against a
// failing Modbus unit.
void TestCli::failedReadAllKeepsTheProfile()
{
    // Which failure.
    QFETCH(bool, refusing);
    // Whether --partial is given.
    QFETCH(bool, partial);
    // Expected text.
    QFETCH(QString, told);
    // The same file for both runs.
    const QString profile = file("unit.json");
    // The default ks unit answers.
    QCOMPARE(run({"read-all", "-o", profile}).exitCode, 0);
    // The bytes the failed run must not change.
    const QByteArray good = contents(profile);

    // A unit with refusalCode 2.
    DeviceState refused;
    // Its replies carry this exception code.
    refused.refusalCode = 2;
    // Replaces the first unit with a Modbus unit at 1.
    m_sim->setDevices({*LineDevice::fromSpec("mb:1", refusing ? refused : DeviceState{})});
    // Counts incoming frames from the trace callback.
    std::atomic<int> heard = 0;
    // Only the falling-silent rows install the trace.
    if (!refusing) {
        // Silence is switched on when the third incoming frame is seen.
        m_sim->setTrace([this, &heard](bool incoming, const QByteArray &) {
            // Counts incoming frames only.
            if (incoming && ++heard == 3)
                m_sim->setSilent(true);
        });
    }
    // Over Modbus, writing into the same file.
    QStringList arguments = {"--protocol", "mb", "read-all", "-o", profile};
    // Only the --partial rows.
    if (partial)
        arguments << "--partial";
    // With the line's options.
    const Run result = run(arguments);
    // Removed before return, since the callback holds a reference to the local counter.
    m_sim->setTrace({});
    // A failed read ends with 3.
    QCOMPARE(result.exitCode, 3);
    // The row's expected text.
    QVERIFY2(result.err.contains(told), qPrintable(result.err));
    // The file after the failed run.
    const QByteArray now = contents(profile);
    // Only what was read, and only when asked for: a unit that refused all leaves nothing to keep.
    if (!partial || refusing) {
        // Exactly as before.
        QCOMPARE(now, good);
        // Nothing else to check.
        return;
    }
    // A partial profile has the identity read and lists what was not.
    QVERIFY2(now.contains("\"identity\"") && now.contains("\"unread\""), now.constData());
    // A file the tools take as a profile.
    const Run compared = run({"--protocol", "mb", "diff", profile});
    // Any other code means the profile was taken.
    QVERIFY2(compared.exitCode != 2, qPrintable(compared.err));
}

// Profiles that parse but give write-all or diff nothing to do; two commands times three profiles
// make six rows.
void TestCli::profileWithNothingToDoIsRefused_data()
{
    // write-all or diff.
    QTest::addColumn<QString>("command");
    // The profile's text.
    QTest::addColumn<QByteArray>("profile");
    // Format and version only.
    const QByteArray empty = R"({"format": "pultimo-485 device profile", "version": 1})";
    // Identity and address alone, without --with-address, are not taken as settings.
    const QByteArray identityOnly = R"({"format": "pultimo-485 device profile", "version": 1,
                                        "identity": {"serial": 5, "year": 2026}, "address": 7})";
    // Everything it has is listed as unread.
    const QByteArray nothingRead = R"({"format": "pultimo-485 device profile", "version": 1,
                                       "unread": ["identity", "brightness"]})";
    // Three rows per command.
    for (const char *command : {"write-all", "diff"}) {
        QTest::addRow("%s, no setting", command) << command << empty;
        QTest::addRow("%s, identity and address unasked", command) << command << identityOnly;
        QTest::addRow("%s, nothing read", command) << command << nothingRead;
    }
}

// Each such profile is refused with 2, saying there are no settings, and nothing is sent.
void TestCli::profileWithNothingToDoIsRefused()
{
    // The command name.
    QFETCH(QString, command);
    // The profile's text.
    QFETCH(QByteArray, profile);
    // The same file name every row, overwritten.
    const Run result = run({command, writeFile("empty.json", profile)});
    // Refused like a usage error.
    QCOMPARE(result.exitCode, 2);
    // The message says there are no settings.
    QVERIFY2(result.err.contains("нет настроек"), qPrintable(result.err));
    // Nothing reached the line.
    QCOMPARE(m_sim->receivedCount(), 0);
}

// Control characters in a plan or a profile must be refused with 2, naming where they are.
void TestCli::controlCharactersAreRefused_data()
{
    // The plan's text.
    QTest::addColumn<QByteArray>("plan");
    // The profile's text.
    QTest::addColumn<QByteArray>("profile");
    // Where the message must point.
    QTest::addColumn<QString>("named");
    // The plan's header.
    const QByteArray header = "address,serial,year,profile\n";
    // For rows where the plan is at fault.
    const QByteArray goodProfile = kProfile;
    // The literal is split after \0 so the 01 that follows is not read as part of an octal escape;
    // the length 13 = 3 + 1 + 9 keeps the NUL in the array.
    QTest::newRow("NUL in a plan's number") << header + QByteArray("2,5\0"
                                                                   "01,2026,\n",
                                                                   13)
                                            << goodProfile << "строка 1, столбец serial";
    // Row 2's profile name holds an escape character.
    QTest::newRow("escape in a plan's profile name")
        << header + "2,501,2026,\n3,502,2026,unit\x1b[2J.json\n"
        << goodProfile << "строка 2, столбец profile";
    QTest::newRow("NUL in a profile's text")
        << header + "2,501,2026,unit.json\n"
        << QByteArray(R"({"format": "pultimo-485 device profile", "version": 1,
                         "info": "a\u0000b"})")
        << "«info»";
    QTest::newRow("bell in a profile's text")
        << header + "2,501,2026,unit.json\n"
        << QByteArray(R"({"format": "pultimo-485 device profile", "version": 1,
                         "info": "\u0007"})")
        << "«info»";
}

// Commissions the plan (exit 2, naming the place, no report); for profile rows, also runs
// write-all on the profile alone.
void TestCli::controlCharactersAreRefused()
{
    // The plan's text.
    QFETCH(QByteArray, plan);
    // The profile's text.
    QFETCH(QByteArray, profile);
    // Where the message must point.
    QFETCH(QString, named);
    // unit.json, the name the plan's profile column gives.
    const QString profilePath = writeFile("unit.json", profile);
    // So the check below sees only this run.
    QFile::remove(file("report.csv"));
    // --auto: no prompt needed.
    const Run commissioned =
        run({"commission", writeFile("plan.csv", plan), "--report", file("report.csv"), "--auto"});
    // Refused before any unit.
    QCOMPARE(commissioned.exitCode, 2);
    // The message names the place.
    QVERIFY2(commissioned.err.contains(named), qPrintable(commissioned.err));
    // No report was started.
    QVERIFY(!QFile::exists(file("report.csv")));
    // Only rows where the profile itself is faulty.
    if (profile != kProfile) {
        // The same profile given directly.
        const Run written = run({"write-all", profilePath});
        // Refused the same way.
        QCOMPARE(written.exitCode, 2);
        // Named the same way.
        QVERIFY2(written.err.contains(named), qPrintable(written.err));
    }
    // Neither run sent anything.
    QCOMPARE(m_sim->receivedCount(), 0);
}

// Six delays times SIGINT and SIGTERM make 12 rows.
void TestCli::interruptedWriteAllTellsWhatIsKnown_data()
{
    // Milliseconds after the first request.
    QTest::addColumn<int>("signalAfterMs");
    // SIGINT or SIGTERM.
    QTest::addColumn<int>("signalNumber");
    // Each request takes its 200 ms: the signal comes in a write or in a read-back in turn.
    for (const int ms : {100, 300, 500, 700, 900, 1100}) {
        // SIGINT row.
        QTest::addRow("SIGINT after %d ms", ms) << ms << SIGINT;
        // SIGTERM row.
        QTest::addRow("SIGTERM after %d ms", ms) << ms << SIGTERM;
    }
}

// Interrupts write-all at the row's moment, then checks every setting's verdict against what the
// simulated unit actually holds.
void TestCli::interruptedWriteAllTellsWhatIsKnown()
{
    // The row's delay.
    QFETCH(int, signalAfterMs);
    // The row's signal.
    QFETCH(int, signalNumber);
    // Each reply delayed.
    Faults slow;
    // 200 ms per reply.
    slow.delayMs = 200;
    // Only the delay.
    m_sim->setFaults(slow);
    // The state before the write, for the not-written check.
    const DeviceState old = m_sim->state();
    // Four settings, each different from the unit's.
    const QString profile =
        writeFile("profile.json", R"({"format": "pultimo-485 device profile", "version": 1,
                                      "brightness": 2, "setpoint1": 50, "setpoint2": -20,
                                      "info": "unit 12"})");
    // The signal goes at the row's moment.
    const Run result = run({"write-all", profile}, true, {}, signalAfterMs, signalNumber);
    // Any interrupted write ends with 3.
    QCOMPARE(result.exitCode, 3);
    // What the unit holds after the run.
    const DeviceState now = m_sim->state();
    // Each row against what the unit holds: written rows hold the new value, rows never written
    // the old one; the one unconfirmed may hold either, and is told apart.
    const QList<std::tuple<QString, bool, bool>> settings = {
        {"brightness", now.brightness == 2, now.brightness == old.brightness},
        {"setpoint1", now.setpoint1 == 50, now.setpoint1 == old.setpoint1},
        {"setpoint2", now.setpoint2 == -20, now.setpoint2 == old.setpoint2},
        {"info", now.info.startsWith("unit 12"), now.info == old.info},
    };
    // Names of the unconfirmed settings.
    QStringList unconfirmed;
    // One verdict per setting.
    for (const auto &[key, holdsNew, holdsOld] : settings) {
        // The setting's line in standard output.
        const QRegularExpressionMatch row =
            QRegularExpression("^" + key + " .* (OK|not written|unconfirmed|differs)$",
                               QRegularExpression::MultilineOption)
                .match(result.out);
        // Every setting must have a line.
        QVERIFY2(row.hasMatch(), qPrintable(result.out));
        // The verdict word.
        const QString state = row.captured(1);
        // OK must be true on the unit.
        if (state == "OK")
            QVERIFY2(holdsNew, qPrintable(key));
        else if (state == "not written")
            QVERIFY2(holdsOld, qPrintable(key));
        else
            QCOMPARE(state, QStringLiteral("unconfirmed"));
        // Collected for the checks after the loop.
        if (state == "unconfirmed")
            unconfirmed << key;
    }
    // At most one setting can be in doubt.
    QVERIFY2(unconfirmed.size() <= 1, qPrintable(result.out));
    // value(0) is empty when the list is, so then only the bare heading is checked and it must be
    // absent.
    QCOMPARE(result.err.contains("Не подтверждены: " + unconfirmed.value(0)),
             !unconfirmed.isEmpty());
}

// Two units at address 1 take the first write; their collided replies leave it unconfirmed, and
// nothing after it is written.
void TestCli::writeAnsweredByNoOneIsUnconfirmed()
{
    // Two units at one address: both take the write, and their replies collide into one that is
    // neither's.
    m_sim->setDevices({*LineDevice::fromSpec("ks:1"), *LineDevice::fromSpec("ks:1")});
    // Two settings.
    const QString profile =
        writeFile("profile.json", R"({"format": "pultimo-485 device profile", "version": 1,
                                      "brightness": 2, "setpoint1": 50})");
    // With the line's options.
    const Run result = run({"write-all", profile});
    // An unconfirmed write ends with 3.
    QCOMPARE(result.exitCode, 3);
    // The first unit took the write even though the program could not tell.
    QCOMPARE(m_sim->state(0).brightness, 2);
    // A dash for the unit's value.
    QVERIFY2(result.out.contains(QRegularExpression("brightness +2 +- +unconfirmed")),
             qPrintable(result.out));
    // The setting after the unconfirmed one.
    QVERIFY2(result.out.contains(QRegularExpression("setpoint1 +50 +- +not written")),
             qPrintable(result.out));
    // The unconfirmed setting is listed.
    QVERIFY2(result.err.contains("Не подтверждены: brightness"), qPrintable(result.err));
    // The unwritten one is listed too.
    QVERIFY2(result.err.contains("Не записаны: setpoint1"), qPrintable(result.err));
}

// Four SIGTERM moments, from 1.5 to 2.7 s after the first request.
void TestCli::interruptedUnitIsRecorded_data()
{
    // The delay before SIGTERM.
    QTest::addColumn<int>("signalAfterMs");
    // Replies of 150 ms: once the look (about a second, both protocols with their margins) has
    // found the unit, the signal comes in the profile, the identity, the address or the check.
    for (const int ms : {1500, 1900, 2300, 2700})
        QTest::addRow("SIGTERM after %d ms", ms) << ms;
}

// Interrupts commission after the unit is found and checks that the report row records the
// interruption and its stage.
void TestCli::interruptedUnitIsRecorded()
{
    // The row's delay.
    QFETCH(int, signalAfterMs);
    // Each reply delayed.
    Faults slow;
    // 150 ms per reply.
    slow.delayMs = 150;
    // Only the delay.
    m_sim->setFaults(slow);
    // The plan row names it.
    writeFile("unit.json", kProfile);
    // One row with its own profile.
    const QString plan =
        writeFile("plan.csv", "address,serial,year,profile\n2,501,2026,unit.json\n");
    // The report must be this run's.
    QFile::remove(file("report.csv"));
    // The look's time-out is the wire's plus this margin: it must wait for the slow replies.
    const Run result =
        run({"commission", plan, "--report", file("report.csv"), "--auto", "--timeout", "400"},
            true, {}, signalAfterMs, SIGTERM);
    // The report's lines, header first.
    const QStringList rows =
        QString::fromUtf8(contents(file("report.csv"))).split(u'\n', Qt::SkipEmptyParts);
    // On a busy machine the look may still be going when the signal comes: no unit, no row.
    if (rows.size() == 1 && !result.out.contains("row=1"))
        QSKIP("The signal came while the unit was looked for");
    // Header and one row.
    QVERIFY2(rows.size() == 2, qPrintable(result.out + result.err));
    // 0 means the unit was finished before the signal.
    if (result.exitCode == 0) // done before the signal came
        QSKIP("The unit was done before the signal");
    // On Linux SIGTERM is 15, so the code is 143.
    QCOMPARE(result.exitCode, 128 + SIGTERM);
    // The result line says interrupted.
    QVERIFY2(result.out.contains("row=1 address=2 serial=501 result=interrupted"),
             qPrintable(result.out));
    // The report's last field lists what was done and the stage it was interrupted in.
    QVERIFY2(rows[1].contains(QRegularExpression(",interrupted,\"?(done: [a-z, ]+; )?interrupted: "
                                                 "(profile|identity|address|verification)")),
             qPrintable(rows[1]));
}

// A poll holds the port while a second run opens it through a symbolic link; the second must fail
// with 4, "Порт занят".
void TestCli::portIsHeldWhateverItsName()
{
    // Another name for the same port.
    const QString alias = file("alias");
    // A symbolic link in the home.
    QVERIFY(QFile::link(m_sim->portPath(), alias));
    // The first, long-running program.
    QProcess poll;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home.path());
    // HOME set as in run().
    poll.setProcessEnvironment(environment);
    // No --count, so it runs until signalled.
    poll.start(PULTIMO_CLI_PATH, {"--port", m_sim->portPath(), "--baud", "9600", "--protocol", "ks",
                                  "poll", "--interval", "10"});
    // Must start.
    QVERIFY(poll.waitForStarted());
    // Readings are coming, so it holds the port.
    QTRY_VERIFY_WITH_TIMEOUT(poll.bytesAvailable() > 100, 10000);
    // The first run's requests so far.
    const qint64 polled = m_sim->receivedCount();
    // withPort=false: only the alias is given, with no --baud or --protocol.
    const Run second = run({"--port", alias, "find"}, false);
    ::kill(pid_t(poll.processId()), SIGINT);
    // SIGINT ends the poll, as in signalEndsAPollInOrder.
    QVERIFY(poll.waitForFinished(10000));
    // The port could not be opened.
    QCOMPARE(second.exitCode, 4);
    // The busy message.
    QVERIFY2(second.err.contains("Порт занят"), qPrintable(second.err));
    // The first run was using the line.
    QVERIFY(polled > 0);
}

// --verbose leaves standard output unchanged, adds a trace on standard error, and the quiet run
// writes nothing there.
void TestCli::verboseTracesTheLine()
{
    // Without --verbose.
    const Run quiet = run({"find"});
    // The same command with it.
    const Run verbose = run({"find", "--verbose"});
    // The trace does not change the result.
    QCOMPARE(verbose.exitCode, 0);
    // Output identical.
    QCOMPARE(verbose.out, quiet.out);
    // A quiet run says nothing on standard error.
    QVERIFY2(quiet.err.isEmpty(), qPrintable(quiet.err));
    // The trace shows KS.
    QVERIFY2(verbose.err.contains("KS"), qPrintable(verbose.err));
}

// With nothing on the line, automatic commission says once what it searches for; prompted
// commission ends when standard input is closed.
void TestCli::commissionSaysWhatItWaitsFor()
{
    // No unit ever answers.
    m_sim->setSilent(true);
    // One row.
    const QString plan = writeFile("plan.csv", "address,serial,year,profile\n2,501,2026,\n");
    // SIGINT 2.5 s after the first request ends the endless search.
    const Run automatic =
        run({"commission", plan, "--report", file("report.csv"), "--auto"}, true, {}, 2500);
    // SIGINT is 2, so the code is 130.
    QCOMPARE(automatic.exitCode, 128 + SIGINT);
    // The every-second message appears once, not once per attempt.
    QCOMPARE(automatic.err.count("ищу каждую секунду"), 1);
    // Speed and both protocols are named.
    QVERIFY2(automatic.err.contains("скорость 9600 бит/с, протокол ks, mb"),
             qPrintable(automatic.err));
    // Asked to press Enter with nothing to read it from.
    const Run prompted = run({"commission", plan, "--report", file("report.csv")});
    // Ends with 3.
    QCOMPARE(prompted.exitCode, 3);
    // Says standard input is closed.
    QVERIFY2(prompted.err.contains("Стандартный ввод закрыт"), qPrintable(prompted.err));
}

// An event loop without widgets, enough for QProcess signals and qWait.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
