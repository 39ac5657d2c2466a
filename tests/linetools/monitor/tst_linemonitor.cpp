/*
 * Tests LineTraceModel and LineMonitor, which show the transactions kept in a LineTrace ring as
 * table rows. Each record becomes two rows, request then reply, so transaction n sits at rows 2n
 * and 2n+1, and its outcome is read from the reply row. The model picks up appended records when
 * refresh is called. Its counters count every record it has seen, whatever the filter, and it can
 * be paused, cleared or filtered by outcome. LineMonitor saves or copies the shown rows and opens
 * as a top-level window from the main window.
 */
#include "framehex.h"
#include "linemonitor.h"
#include "linetracemodel.h"
#include "monitortexts.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using framehex::withCrc;

Q_DECLARE_METATYPE(LineTraceModel::Filter)

namespace {

using Filter = LineTraceModel::Filter;

// Builds one GetBright record with a fixed 1500 µs round trip; a NoReply record has no reply
// bytes. sentUs is in microseconds, so 1000000 is one second.
TraceRecord transaction(LineOutcome outcome, qint64 sentUs, uint8_t exceptionCode = 0)
{
    TraceRecord record;
    record.sentUs = sentUs;
    record.roundTripUs = 1500;
    record.command = TListComand::GetBright;
    record.request = withCrc("010043");
    record.reply = outcome == LineOutcome::NoReply ? QByteArray() : withCrc("01004302");
    record.outcome = outcome;
    record.exceptionCode = exceptionCode;
    return record;
}

// One transaction of every outcome, sent at 1..6 s.
void fillWithEveryOutcome(LineTrace &trace)
{
    // Every record gets exception code 2, but only the Modbus exception shows it in its outcome
    // text.
    const LineOutcome outcomes[] = {LineOutcome::Good,       LineOutcome::ChecksumError,
                                    LineOutcome::NoReply,    LineOutcome::ModbusException,
                                    LineOutcome::ShortReply, LineOutcome::Good};
    qint64 second = 0;
    // second is incremented before the multiply, so the first record is sent at 1 s, not 0.
    for (LineOutcome outcome : outcomes)
        trace.append(transaction(outcome, ++second * 1000000, 2));
}

// The reply rows' outcome texts, in order.
QStringList outcomes(const LineTraceModel &model)
{
    QStringList texts;
    // Reply rows are the odd ones, starting at 1.
    for (int row = 1; row < model.rowCount(); row += 2)
        texts << model.rowTexts(row)[LineTraceModel::Outcome];
    return texts;
}

QString timeOfRow(const LineTraceModel &model, int row)
{
    return model.rowTexts(row)[LineTraceModel::Time];
}

} // namespace

class LineMonitorTest : public QObject
{
    Q_OBJECT

private slots:
    void filterShowsOnlyTheChosenOutcomes_data();
    void filterShowsOnlyTheChosenOutcomes();
    void rowsShowBothDirectionsDecodedAndFailuresColoured();
    void rowsFollowTheRingAndCountersCountEveryTransaction();
    void pauseHoldsTheRowsAndResumingCatchesUp();
    void clearForgetsRowsAndCountersButNotTheTrace();
    void savedFilesHoldTheShownRows_data();
    void savedFilesHoldTheShownRows();
    void monitorOpenedFromTheMainWindowShowsTheLine();
};

void LineMonitorTest::filterShowsOnlyTheChosenOutcomes_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QStringList>("shown");

    using namespace MonitorTexts;
    const QString modbusException = exception().arg(2);
    QTest::newRow("all") << Filter::All << QStringList{good(),          checksumError(), noReply(),
                                                       modbusException, shortReply(),    good()};
    QTest::newRow("failures") << Filter::Failures
                              << QStringList{checksumError(), noReply(), modbusException,
                                             shortReply()};
    QTest::newRow("good") << Filter::Good << QStringList{good(), good()};
    QTest::newRow("checksum") << Filter::ChecksumError << QStringList{checksumError()};
    QTest::newRow("no reply") << Filter::NoReply << QStringList{noReply()};
    QTest::newRow("exception") << Filter::ModbusException << QStringList{modbusException};
    QTest::newRow("short") << Filter::ShortReply << QStringList{shortReply()};
}

void LineMonitorTest::filterShowsOnlyTheChosenOutcomes()
{
    QFETCH(Filter, filter);
    QFETCH(QStringList, shown);

    // Chosen before the records arrive and after: the same rows either way.
    for (const bool chosenFirst : {true, false}) {
        LineTrace trace;
        LineTraceModel model(trace);
        if (chosenFirst)
            model.setFilter(filter);
        fillWithEveryOutcome(trace);
        model.refresh();
        if (!chosenFirst)
            model.setFilter(filter);
        QCOMPARE(outcomes(model), shown);
        QCOMPARE(model.rowCount(), 2 * shown.size());
        // The counters count all six records, whatever the filter shows.
        QCOMPARE(model.counters().requests, 6);
    }
}

void LineMonitorTest::rowsShowBothDirectionsDecodedAndFailuresColoured()
{
    LineTrace trace;
    LineTraceModel model(trace);
    fillWithEveryOutcome(trace);
    TraceRecord withExtra = transaction(LineOutcome::Good, 7000000);
    withExtra.extraBytes = 3;
    trace.append(withExtra);
    model.refresh();

    // The hex is upper case with one space between bytes, as toHex(' ').toUpper() gives.
    const QString requestHex = QString::fromLatin1(withCrc("010043").toHex(' ').toUpper());
    // A request row fills only its first five columns; the rest stay empty.
    QCOMPARE(model.rowTexts(0), (QStringList{"1.000000", MonitorTexts::kRequest, requestHex,
                                             "GetBright", "1", "", "", "", ""}));
    // The reply time is sentUs plus roundTripUs: 1000000 + 1500 µs = 1.001500 s, and the
    // round-trip column shows the 1500 µs as 1.5.
    QCOMPARE(model.rowTexts(1)[LineTraceModel::Time], QStringLiteral("1.001500"));
    QCOMPARE(model.rowTexts(1)[LineTraceModel::Direction], MonitorTexts::kReply);
    QCOMPARE(model.rowTexts(1)[LineTraceModel::Value], QStringLiteral("2"));
    QCOMPARE(model.rowTexts(1)[LineTraceModel::RoundTrip], QStringLiteral("1.5"));
    // Row 13 is the reply of the seventh record, whose 3 extra bytes are appended to the good
    // text.
    QCOMPARE(model.rowTexts(13)[LineTraceModel::Outcome],
             MonitorTexts::good() + MonitorTexts::extraBytes().arg(3));
    // The checksum error's reply carries no trusted value.
    QCOMPARE(model.rowTexts(3)[LineTraceModel::Value], QString());

    // Transaction row/2 failed unless its outcome text is good or starts with it, which covers the
    // extra-bytes case; only failed rows get a background.
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool failed = outcomes(model)[row / 2] != MonitorTexts::good() &&
                            !outcomes(model)[row / 2].startsWith(MonitorTexts::good());
        const QVariant background = model.index(row, 0).data(Qt::BackgroundRole);
        QVERIFY2(background.isValid() == failed, qPrintable(QString::number(row)));
    }
    // Each kind of failure has a colour of its own.
    QCOMPARE(QSet<QRgb>({model.index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color().rgb(),
                         model.index(5, 0).data(Qt::BackgroundRole).value<QBrush>().color().rgb(),
                         model.index(7, 0).data(Qt::BackgroundRole).value<QBrush>().color().rgb()})
                 .size(),
             3);
}

void LineMonitorTest::rowsFollowTheRingAndCountersCountEveryTransaction()
{
    LineTrace trace(4);
    trace.append(transaction(LineOutcome::Good, 1000000));
    // What the ring held before the model was made is shown and counted.
    LineTraceModel model(trace);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.counters().requests, 1);

    // Even seconds get ChecksumError and odd ones NoReply.
    for (int second = 2; second <= 6; ++second)
        trace.append(transaction(second % 2 ? LineOutcome::NoReply : LineOutcome::ChecksumError,
                                 second * 1000000));
    model.refresh();
    // A ring of 4 keeps the last four records, seconds 3 to 6, as eight rows, with the last
    // request at row 6. The counters still include the dropped records: checksum errors at seconds
    // 2, 4 and 6 make 3, and no replies at 3 and 5 make 2.
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(timeOfRow(model, 0), QStringLiteral("3.000000"));
    QCOMPARE(timeOfRow(model, 6), QStringLiteral("6.000000"));
    QCOMPARE(model.counters().requests, 6);
    QCOMPARE(model.counters().checksumErrors, 3);
    QCOMPARE(model.counters().noReplies, 2);
}

void LineMonitorTest::pauseHoldsTheRowsAndResumingCatchesUp()
{
    LineTrace trace(4);
    LineTraceModel model(trace);
    trace.append(transaction(LineOutcome::Good, 1000000));
    model.refresh();
    model.setPaused(true);
    trace.append(transaction(LineOutcome::Good, 2000000));
    trace.append(transaction(LineOutcome::Good, 3000000));
    model.refresh();
    // While paused, refresh leaves the rows as they were, but the counters take in the two new
    // records.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.counters().requests, 3);
    // The ring drops the paused row: it goes, however long the pause.
    trace.append(transaction(LineOutcome::Good, 4000000));
    trace.append(transaction(LineOutcome::Good, 5000000));
    model.refresh();
    // The ring now holds seconds 2 to 5, so the one record shown while paused is gone and no rows
    // remain.
    QCOMPARE(model.rowCount(), 0);

    model.setPaused(false);
    // Resuming shows the four records the ring holds, eight rows starting at 2.000000.
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(timeOfRow(model, 0), QStringLiteral("2.000000"));
}

void LineMonitorTest::clearForgetsRowsAndCountersButNotTheTrace()
{
    LineTrace trace;
    LineTraceModel model(trace);
    fillWithEveryOutcome(trace);
    model.refresh();
    // clear empties the model's rows and counters, while the trace keeps its six records.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.counters().requests, 0);
    QCOMPARE(trace.size(), 6);
    // A new filter does not bring the cleared rows back; new ones come.
    model.setFilter(Filter::All);
    QCOMPARE(model.rowCount(), 0);
    trace.append(transaction(LineOutcome::NoReply, 9000000));
    model.refresh();
    QCOMPARE(outcomes(model), QStringList{MonitorTexts::noReply()});
    QCOMPARE(model.counters().noReplies, 1);
}

void LineMonitorTest::savedFilesHoldTheShownRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("text") << "line.txt" << QChar(u'\t');
    QTest::newRow("CSV") << "line.csv" << QChar(u',');
}

void LineMonitorTest::savedFilesHoldTheShownRows()
{
    QFETCH(QString, name);
    QFETCH(QChar, separator);

    LineTrace trace;
    LineMonitor monitor(trace);
    fillWithEveryOutcome(trace);
    // Only the four failed records are shown, so the file holds a header and eight rows.
    monitor.model().setFilter(Filter::Failures);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    // saveTo returns an empty string on success and a message otherwise.
    QCOMPARE(monitor.saveTo(path), QString());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 8);
    QCOMPARE(lines[0], MonitorTexts::columns().join(separator));
    // Every line has exactly kColumnCount - 1 separators, so no field contains the separator
    // itself.
    for (const QString &line : lines)
        QCOMPARE(line.count(separator), LineTraceModel::kColumnCount - 1);
    // lines[2] is the reply row of the first failure, the checksum error; lines[0] is the header.
    QCOMPARE(lines[2].split(separator)[LineTraceModel::Outcome], MonitorTexts::checksumError());

    // With nothing selected, a copy takes the same rows as tab-separated text.
    monitor.copy();
    // The copied text has nine newlines: one after the header and one after each of the eight
    // rows.
    QCOMPARE(QApplication::clipboard()->text().count(u'\n'), 1 + 8);

    QVERIFY(!monitor.saveTo(folder.filePath(QStringLiteral("no such folder/line.txt"))).isEmpty());

    // A FIFO is neither waited on nor replaced by a file.
    const QString fifo = folder.filePath(QStringLiteral("fifo.txt"));
    // mkfifo, from sys/stat.h, returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!monitor.saveTo(fifo).isEmpty());
    // The save fails without blocking on the FIFO, and the FIFO stays in place.
    QVERIFY(!QFileInfo(fifo).isFile());
    QVERIFY(QFileInfo::exists(fifo));
}

void LineMonitorTest::monitorOpenedFromTheMainWindowShowsTheLine()
{
    WindowFixture fixture;
    // A drop rate of 1.0 makes the simulator drop every request, so the read gets no reply.
    Faults silent;
    silent.drop = 1.0;
    fixture.simulator.setFaults(silent);
    fixture.click("monitorButton");
    auto *monitor = fixture.window->findChild<LineMonitor *>();
    QVERIFY(!monitor); // a window of its own, not a child of the main window
    // The monitor is looked up among the top-level widgets. The lambda's last return casts nullptr
    // to QWidget * so that both returns have the same type.
    monitor = qobject_cast<LineMonitor *>([] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<LineMonitor *>(widget))
                return widget;
        return static_cast<QWidget *>(nullptr);
    }());
    QVERIFY(monitor);
    QTRY_VERIFY(monitor->isVisible());

    fixture.click("ToolButton2");
    fixture.click("BitBtn9"); // read the brightness: the device is silent
    // Waits up to 5000 ms for the silent read's request and reply rows.
    QTRY_COMPARE_WITH_TIMEOUT(monitor->model().rowCount(), 2, 5000);
    QCOMPARE(outcomes(monitor->model()), QStringList{MonitorTexts::noReply()});
    // The counters label is updated as well, holding the counters text filled with 1, 0 and 1.
    QTRY_VERIFY(monitor->findChild<QLabel *>("counters")
                    ->text()
                    .contains(MonitorTexts::counters().arg(1).arg(0).arg(1)));
}

QTEST_MAIN(LineMonitorTest)
#include "tst_linemonitor.moc"
