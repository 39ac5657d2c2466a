/*
 * Tests the commissioning tool: reading a CSV plan of units, the CSV report with its HTML summary,
 * and a run over the plan against units played one at a time by the simulator. init gives each
 * test a new temporary folder, where writeFile puts profiles, plans and earlier reports, and
 * plan() writes the shared unit.json before parsing so that plans can name it. A run is started on
 * report.csv in that folder and followed through its signals: unitFinished after each unit,
 * alreadyDone, failed, unitWanted and finished. Between units the tests swap the simulator's
 * device for the next factory unit.
 */
#include "commissioningrun.h"
#include "commissioningsummary.h"
#include "csvline.h"
#include "profilestorage.h"
#include "servicefixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Brightness 2 and setpoint1 55 are what the runs later read back from the simulated unit; the
// silent-unit case watches for brightness 2.
const QByteArray kProfile = R"({"format": "pultimo-485 device profile", "version": 1,
                                "brightness": 2, "setpoint1": 55})";

// A unit as it leaves the assembly: address 1, the native protocol, its own factory number.
LineDevice factoryUnit(int serial)
{
    LineDevice unit;
    unit.state.serialNumber = uint16_t(serial);
    unit.state.year = 23;
    return unit;
}

// A cell of the summary's table.
QString cellOf(const QString &text)
{
    // Escaped the way the summary escapes its cells, so a text containing < or & still matches.
    return QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
}

QStringList resultsOf(const QList<UnitRecord> &records)
{
    // "row:result" strings such as "1:ok", so a single comparison checks order, rows and repeats.
    QStringList results;
    for (const UnitRecord &record : records)
        results << QStringLiteral("%1:%2").arg(record.row).arg(resultName(record.result));
    return results;
}

} // namespace

// The plan, the report and the run of many units, each unit played by the simulator in turn.
class TestCommissioning : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsAPlan();
    void refusesABadPlanNamingRowAndColumn_data();
    void refusesABadPlanNamingRowAndColumn();
    void generatedPlanReadsBack();
    void csvFieldsKeepQuotedCommas();

    void commissionsThreeUnitsOneAfterAnother();
    void failedUnitWaitsForTheOperator_data();
    void failedUnitWaitsForTheOperator();
    void resumesAfterTheLastOkRow();
    void refusesAReportOfAnotherKind();
    void summaryPutsFailuresFirst();
    void waitsForTheOperatorWhenNotAutomatic();

private:
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    // Valid only between init and cleanup.
    QString file(const QString &name) const { return m_dir->filePath(name); }
    CommissioningPlan plan(const QByteArray &csv) const;
    // Runs the plan with the fixture's line to its end; `onUnit` after each unit's record.
    void runToEnd(CommissioningRun &run, const std::function<void(const UnitRecord &)> &onUnit);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCommissioning::init()
{
    // A folder for each test: a report left by one would be gone on with by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCommissioning::cleanup()
{
    // Removing the folder also removes every file a test left in it.
    m_dir.reset();
}

QString TestCommissioning::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile out(file(name));
    // An empty path comes back if the file cannot be opened or is written short.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return out.fileName();
}

CommissioningPlan TestCommissioning::plan(const QByteArray &csv) const
{
    writeFile("unit.json", kProfile);
    // No options: no fallback profile. A bad plan here is a fault of the test's own data, so
    // qFatal stops the whole program.
    const PlanParse parse = readPlan(writeFile("plan.csv", csv), {});
    if (!parse.plan)
        qFatal("%s", qPrintable(parse.error));
    return *parse.plan;
}

void TestCommissioning::runToEnd(CommissioningRun &run,
                                 const std::function<void(const UnitRecord &)> &onUnit)
{
    // The connection belongs to run and ends with it.
    connect(&run, &CommissioningRun::unitFinished, this, onUnit);
    QSignalSpy finished(&run, &CommissioningRun::finished);
    // start returns an error text, or nothing once the run has started.
    const auto error = run.start(file("report.csv"));
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    // finished may already have come during start, so its count is checked before waiting up to
    // 120 s.
    QVERIFY(finished.count() == 1 || finished.wait(120000));
}

void TestCommissioning::readsAPlan()
{
    writeFile("unit.json", kProfile);
    writeFile("default.json", R"({"format": "pultimo-485 device profile", "version": 1,
                                  "brightness": 0, "identity": {"serial": 77, "year": 2020},
                                  "address": 9})");
    // A byte-order mark, CRLF line ends and a blank line; the blank line yields no row, so the row
    // numbers 1 and 2 count data rows only.
    const QString path =
        writeFile("plan.csv", "\xEF\xBB\xBF"
                              "address,serial,year,profile\r\n2,100,2025,unit.json\r\n"
                              "\r\n3,,,\r\n");
    const ProfileParse fallback = readProfileFile(file("default.json"));
    QVERIFY2(fallback.profile, qPrintable(fallback.error));
    // The highest address allowed, a fallback profile and that profile's path; the "3,,," row
    // names no profile and takes the fallback's brightness 0.
    const PlanParse parse = readPlan(path, {65000, fallback.profile, file("default.json")});
    QVERIFY2(parse.plan, qPrintable(parse.error));
    const QList<PlanRow> &rows = parse.plan->rows;
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].number, 1);
    QCOMPARE(rows[0].serial, 100);
    QCOMPARE(rows[0].year, 2025);
    QCOMPARE(rows[0].profile->brightness, 2);
    // The row's own address and identity rule: a profile's are left out.
    QCOMPARE(rows[1].number, 2);
    QCOMPARE(rows[1].address, 3);
    QCOMPARE(rows[1].serial, std::nullopt);
    QCOMPARE(rows[1].profile->brightness, 0);
    QCOMPARE(rows[1].profile->serial, std::nullopt);
    QCOMPARE(rows[1].profile->address, std::nullopt);
}

void TestCommissioning::refusesABadPlanNamingRowAndColumn_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<int>("highestAddress");
    QTest::addColumn<QString>("fault");
    QTest::newRow("address zero") << QByteArray("0,,,") << 65000 << "строка 1, столбец address";
    // 248 is above the highest address 247, so the second row is blamed.
    QTest::newRow("address beyond Modbus")
        << QByteArray("2,,,\n248,,,") << 247 << "строка 2, столбец address";
    QTest::newRow("address twice")
        << QByteArray("5,,,\n6,,,\n5,,,") << 65000 << "строка 3, столбец address: адрес 5 уже";
    QTest::newRow("serial not a number")
        << QByteArray("2,12a,,") << 65000 << "строка 1, столбец serial";
    QTest::newRow("serial twice") << QByteArray("2,10,,\n3,10,,") << 65000
                                  << "строка 2, столбец serial";
    QTest::newRow("two-digit year") << QByteArray("2,,24,") << 65000 << "строка 1, столбец year";
    // "2,," has one column too few; the error names the address column, as it does for the open
    // quote.
    QTest::newRow("missing column") << QByteArray("2,,") << 65000 << "строка 1, столбец address";
    QTest::newRow("open quote") << QByteArray("2,\"1,,") << 65000 << "строка 1, столбец address";
    QTest::newRow("missing profile")
        << QByteArray("2,,,none.json") << 65000 << "строка 1, столбец profile";
    // speeds.json, written below, sets an interface speed.
    QTest::newRow("profile changing the speed")
        << QByteArray("2,,,speeds.json") << 65000 << "строка 1, столбец profile";
    // A header with no rows at all.
    QTest::newRow("no units") << QByteArray() << 65000 << "в плане нет ни одного прибора";
}

void TestCommissioning::refusesABadPlanNamingRowAndColumn()
{
    QFETCH(QByteArray, rows);
    QFETCH(int, highestAddress);
    QFETCH(QString, fault);
    writeFile("speeds.json", R"({"format": "pultimo-485 device profile", "version": 1,
                                 "speeds": {"interface1": 19200}})");
    const QString path = writeFile("plan.csv", "address,serial,year,profile\n" + rows);
    // No fallback profile and no path for it.
    const PlanParse parse = readPlan(path, {highestAddress, {}, {}});
    QVERIFY(!parse.plan);
    // The error must start with the plan's path and name the row and column.
    QVERIFY2(parse.error.startsWith(path) && parse.error.contains(fault), qPrintable(parse.error));
}

void TestCommissioning::generatedPlanReadsBack()
{
    // Addresses 2 to 31 give 30 rows; serials counted from 500 end at 500 + 29 = 529.
    const QString path = writeFile("plan.csv", planCsv({2, 31, 500, 2026}).toUtf8());
    const PlanParse parse = readPlan(path, {});
    QVERIFY2(parse.plan, qPrintable(parse.error));
    QCOMPARE(parse.plan->rows.size(), 30);
    QCOMPARE(parse.plan->rows.last().address, 31);
    QCOMPARE(parse.plan->rows.last().serial, 529);
    QCOMPARE(parse.plan->rows.last().year, 2026);
    // With no serial given, the generated row has none.
    QCOMPARE(readPlan(writeFile("plain.csv", planCsv({4, 4, {}, {}}).toUtf8()), {})
                 .plan->rows.first()
                 .serial,
             std::nullopt);
}

void TestCommissioning::csvFieldsKeepQuotedCommas()
{
    // Doubled quotes inside quotes give one quote and the quoted comma stays in the field, so "b,
    // ""c""" is b, "c"; the trailing comma gives an empty last field.
    QCOMPARE(csvFields(QStringLiteral("a,\"b, \"\"c\"\"\",")), QStringList({"a", "b, \"c\"", ""}));
    // A quote left open makes the whole line unreadable.
    QCOMPARE(csvFields(QStringLiteral("a,\"b")), std::nullopt);
}

void TestCommissioning::commissionsThreeUnitsOneAfterAnother()
{
    // One factory unit, serial 1001, at address 1.
    ServiceFixture line({factoryUnit(1001)});
    const CommissioningPlan units =
        plan("address,serial,year,profile\n2,501,2026,unit.json\n3,502,2026,unit.json\n"
             "4,,,unit.json\n");
    // The last two flags: the first of them is false only in waitsForTheOperatorWhenNotAutomatic,
    // the second true only in resumesAfterTheLastOkRow.
    CommissioningRun run(*line.session, units, {{{9600}, {kProtocolNative}}, true, false});
    QList<DeviceState> commissioned;
    int nextSerial = 1002;
    // Post-increment: the first swap puts in 1002, the next 1003.
    const auto nextUnit = [&] { line.sim.setDevices({factoryUnit(nextSerial++)}); };
    // The first unit done stays on the line a while: it must not be taken again, and it is
    // replaced only once the run has said so.
    QList<int> alreadyDone;
    connect(&run, &CommissioningRun::alreadyDone, this, [&](int serial) {
        alreadyDone << serial;
        nextUnit();
    });
    // Trace: 1001 is made serial 501; the run then finds 501 still on the line and sends
    // alreadyDone, which swaps in 1002, made 502; after that, each record swaps at once, so 1003
    // takes the row with no serial and keeps 1003.
    runToEnd(run, [&](const UnitRecord &) {
        commissioned << line.sim.state();
        if (commissioned.size() > 1)
            nextUnit();
    });
    QCOMPARE(alreadyDone, QList<int>({501}));
    QVERIFY2(run.error().isEmpty(), qPrintable(run.error()));
    QVERIFY(run.allOk());
    QCOMPARE(resultsOf(run.report().records()), QStringList({"1:ok", "2:ok", "3:ok"}));

    QCOMPARE(commissioned.size(), 3);
    QCOMPARE(commissioned[0].address, 2);
    QCOMPARE(commissioned[0].serialNumber, 501);
    // The plan's 2026 is stored in the unit as 26.
    QCOMPARE(commissioned[0].year, 26);
    QCOMPARE(commissioned[0].brightness, 2);
    QCOMPARE(commissioned[0].setpoint1, 55);
    // No factory number in the plan: the unit keeps its own.
    QCOMPARE(commissioned[2].address, 4);
    QCOMPARE(commissioned[2].serialNumber, 1003);

    // The report as a file: what a spreadsheet or a second run reads.
    QFile report(file("report.csv"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    // The header and three records; empty lines are skipped.
    const QStringList lines = QString::fromUtf8(report.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], CommissioningReport::header());
    const QStringList first = *csvFields(lines[1]);
    QCOMPARE(first.mid(1), QStringList({"1", "9600", "ks", "1", "2", "501", "2026", "ok", ""}));
    // Local time with its offset, as every file of the tool gives it.
    QVERIFY2(first[0].contains(QRegularExpression(
                 "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")),
             qPrintable(first[0]));
    // The time in the file equals the record's time to the second.
    QCOMPARE(QDateTime::fromString(first[0], Qt::ISODate).toSecsSinceEpoch(),
             run.report().records()[0].time.toSecsSinceEpoch());
    // The summary page is written next to the report.
    QVERIFY(QFile::exists(file("report.html")));
}

void TestCommissioning::failedUnitWaitsForTheOperator_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<int>("addressLeft");
    // The factory number refused: the unit keeps its address, to be tried again once unlocked.
    QTest::newRow("locked factory number") << true << "refused"
                                           << "identity: " << 1;
    // Silent after its first write: the profile is half written.
    QTest::newRow("silent mid-write") << false << "no answer"
                                      << "" << 1;
}

void TestCommissioning::failedUnitWaitsForTheOperator()
{
    QFETCH(bool, locked);
    QFETCH(QString, result);
    QFETCH(QString, difference);
    QFETCH(int, addressLeft);
    LineDevice unit = factoryUnit(1001);
    unit.state.factoryNumberLocked = locked;
    ServiceFixture line({unit});
    if (!locked) {
        // Silent once the first write (brightness) has been carried out.
        line.sim.setTrace([&sim = line.sim](bool incoming, const QByteArray &) {
            if (incoming && sim.state().brightness == 2)
                sim.setSilent(true);
        });
    }
    const CommissioningPlan units = plan("address,serial,year,profile\n2,501,2026,unit.json\n");
    CommissioningRun run(*line.session, units, {{{9600}, {kProtocolNative}}, true, false});
    QSignalSpy failed(&run, &CommissioningRun::failed);
    QSignalSpy finished(&run, &CommissioningRun::finished);
    QVERIFY(!run.start(file("report.csv")));
    QVERIFY(failed.wait(60000));
    // The failed signal's first argument is the unit's record.
    const auto record = failed.first().first().value<UnitRecord>();
    QCOMPARE(resultName(record.result), result);
    QVERIFY2(record.differences.join(u'|').contains(difference),
             qPrintable(record.differences.join(u'|')));
    QCOMPARE(line.sim.state().address, addressLeft);

    // The operator mends the unit and has it tried again.
    line.sim.setTrace({});
    line.sim.setSilent(false);
    line.sim.setFactoryNumberLocked(false);
    // The same row is run again: its records are "1:<result>" then "1:ok".
    run.retry();
    QVERIFY(finished.wait(60000));
    QCOMPARE(resultsOf(run.report().records()), QStringList({"1:" + result, "1:ok"}));
    QVERIFY(run.allOk());
    // The summary tells the latest of each row.
    QFile summary(file("report.html"));
    QVERIFY(summary.open(QIODevice::ReadOnly));
    QVERIFY(!summary.readAll().contains(result.toUtf8()));
}

void TestCommissioning::resumesAfterTheLastOkRow()
{
    ServiceFixture line({factoryUnit(1001)});
    const CommissioningPlan units =
        plan("address,serial,year,profile\n2,501,2026,\n3,502,2026,\n4,503,2026,\n");
    // An earlier run did the first row, failed the second and was stopped.
    writeFile("report.csv",
              (CommissioningReport::header() +
               "\n2026-01-05T10:00:00,1,9600,ks,1,2,501,2026,ok,\n"
               "2026-01-05T10:01:00,2,9600,ks,1,3,502,2026,refused,\"identity: x, y\"\n")
                  .toUtf8());
    // The resume flag is set, so the earlier report is read and gone on with.
    CommissioningRun run(*line.session, units, {{{9600}, {kProtocolNative}}, true, true});
    // row() is 1 and the first record made is for row 2, the refused one.
    QCOMPARE(run.row(), 1);
    QList<int> rows;
    runToEnd(run, [&](const UnitRecord &record) {
        rows << record.row;
        // Appended first, so the swaps put in 1003 and then 1004.
        line.sim.setDevices({factoryUnit(1002 + int(rows.size()))});
    });
    QCOMPARE(rows, QList<int>({2, 3}));
    QCOMPARE(resultsOf(run.report().records()), QStringList({"1:ok", "2:refused", "2:ok", "3:ok"}));
    // The quoted differences field, comma and all, is read back as one entry.
    QCOMPARE(run.report().records()[1].differences, QStringList({"identity: x, y"}));
    QVERIFY(run.allOk());

    // Failures first on the summary page, one line a row.
    const QString html = summaryHtml(units, run.report(), QDateTime::currentDateTime());
    // The three plan rows and one more line of the table, which the row filter in
    // summaryPutsFailuresFirst leaves out.
    QCOMPARE(html.count(QStringLiteral("<tr")), 4);
}

void TestCommissioning::refusesAReportOfAnotherKind()
{
    ServiceFixture line({factoryUnit(1001)});
    writeFile("report.csv", "time,param,value,unit\n");
    CommissioningRun run(*line.session, plan("address,serial,year,profile\n2,,,\n"),
                         {{{9600}, {kProtocolNative}}, true, false});
    const auto error = run.start(file("report.csv"));
    // The file is of another kind, so start refuses it, naming the file; nothing is sent and the
    // file is left as it was.
    QVERIFY(error);
    QVERIFY2(error->contains("report.csv"), qPrintable(*error));
    QCOMPARE(line.sim.receivedCount(), 0);
    QFile report(file("report.csv"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(report.readAll(), QByteArray("time,param,value,unit\n"));
}

void TestCommissioning::summaryPutsFailuresFirst()
{
    const CommissioningPlan units =
        plan("address,serial,year,profile\n2,501,2026,\n3,502,2026,\n4,503,2026,\n5,,,\n");
    writeFile("report.csv",
              (CommissioningReport::header() +
               "\n2026-01-05T10:00:00,1,9600,ks,1,2,501,2026,ok,\n"
               "2026-01-05T10:01:00,2,9600,ks,1,3,502,2026,refused,identity: <10>\n"
               "2026-01-05T10:02:00,3,9600,mb,1,4,503,2026,differs,brightness: 2 / 1\n")
                  .toUtf8());
    CommissioningReport report;
    // open returns an error text, or nothing on success.
    QVERIFY(!report.open(file("report.csv")));
    const QString html = summaryHtml(units, report, QDateTime::currentDateTime());
    QStringList rows;
    for (const QString &line : html.split(u'\n')) {
        if (line.startsWith(QStringLiteral("<tr")) && line.contains(QStringLiteral("<td>")))
            rows << line.section(QStringLiteral("<td>"), 2, 2).section(u'<', 0, 0);
    }
    // Refused row 2 and differing row 3 come before ok row 1; row 4, never run, is not among these
    // rows.
    QCOMPARE(rows, QStringList({"2", "3", "1"}));
    QVERIFY(html.contains(QStringLiteral("identity: &lt;10&gt;")));
    // Results in the program's language; the report's own words stay in the CSV.
    for (const UnitResult result : {UnitResult::Ok, UnitResult::Refused, UnitResult::Differs}) {
        QVERIFY2(html.contains(cellOf(resultText(result))), qPrintable(resultText(result)));
        QVERIFY2(!html.contains(cellOf(resultName(result))), qPrintable(resultName(result)));
    }
    // 4 in the plan: 1 ok, 2 failed and 1 never entered.
    QVERIFY(html.contains(QStringLiteral("Приборов в плане: 4. Исправны: 1. С ошибкой: 2. "
                                         "Не введены: 1.")));
}

void TestCommissioning::waitsForTheOperatorWhenNotAutomatic()
{
    ServiceFixture line({factoryUnit(1001)});
    line.sim.setSilent(true);
    CommissioningRun run(*line.session, plan("address,serial,year,profile\n7,,,\n"),
                         {{{9600}, {kProtocolNative}}, false, false});
    QSignalSpy wanted(&run, &CommissioningRun::unitWanted);
    QSignalSpy finished(&run, &CommissioningRun::finished);
    // The run does not go ahead alone: it asks for unit 1 with false, and nothing reaches the
    // line.
    QVERIFY(!run.start(file("report.csv")));
    QCOMPARE(wanted.count(), 1);
    QCOMPARE(wanted.first(), QVariantList({1, false}));
    QCOMPARE(line.sim.receivedCount(), 0);
    run.unitConnected();
    // The unit was silent, so the run asks again, now with true.
    QVERIFY(wanted.wait(30000));
    QCOMPARE(wanted.last(), QVariantList({1, true}));
    line.sim.setSilent(false);
    run.unitConnected();
    QVERIFY(finished.wait(60000));
    QCOMPARE(resultsOf(run.report().records()), QStringList({"1:ok"}));
    // Address 7 from the plan row.
    QCOMPARE(line.sim.state().address, 7);
}

QTEST_GUILESS_MAIN(TestCommissioning)
#include "tst_commissioning.moc"
