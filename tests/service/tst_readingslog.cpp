/*
 * Tests the CSV readings log. ReadingsLog opens a file, writes the header and the rows built by
 * ReadingsCsv, flushes them on a timer, and refuses both to overwrite and to open anything but a
 * regular file. The crash case reruns this same executable with an extra argument. main then takes
 * the writeThenCrash path, which logs two rows and ends abruptly while the file is still open, and
 * the parent checks that both rows reached the disk. The last test covers ReadingsHistory, which
 * keeps samples per parameter for a span of time ending at the latest reading.
 */
#include "abruptend.h"
#include "readingscsv.h"
#include "readingshistory.h"
#include "readingslog.h"
#include "systemfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The child that writes a log and dies without closing it.
constexpr char kCrashingWriter[] = "--write-then-crash";
// The child stays alive this long before ending, which gives the log time to flush its two rows
// without ever being closed.
constexpr int kCrashAfterMs = 1500;

// An offset of 3 * 3600 s prints as +03:00, and the 125 ms stay visible, so one row checks both
// parts of the time format.
const QDateTime kMorning(QDate(2026, 12, 17), QTime(8, 30, 0, 125), Qt::OffsetFromUTC, 3 * 3600);

// An absent or unreadable file reads as empty, so a comparison fails instead of the test stopping.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray expectedLines(const QStringList &rows)
{
    QByteArray text = ReadingsCsv::header().toUtf8() + '\n';
    for (const QString &row : rows)
        text += row.toUtf8() + '\n';
    return text;
}

// Runs in the child process. The log is never closed, and the event loop keeps the process alive
// until endAbruptly fires. It returns 1 if the file cannot be opened, which the parent sees as a
// normal exit rather than a crash.
int writeThenCrash(const QString &path)
{
    ReadingsLog log;
    if (!log.open(path))
        return 1;
    log.write(kMorning, 1, 12.5, QStringLiteral("°C"));
    log.write(kMorning.addMSecs(100), 2, -0.25, QStringLiteral("МПа"));
    QTimer::singleShot(kCrashAfterMs, [] { endAbruptly(); });
    return QCoreApplication::exec();
}

} // namespace

class ReadingsLogTest : public QObject
{
    Q_OBJECT

private slots:
    void logHoldsTheHeaderAndTheSharedRows();
    void rowTimeIsIsoWithMillisecondsAndOffset_data();
    void rowTimeIsIsoWithMillisecondsAndOffset();
    void rowsReachTheDiskWithinASecondWhileTheFileStaysOpen();
    void rowsSurviveACrashOfTheWriter();
    void existingFileIsRefusedUnlessReplacing();
    void nameOfNoRegularFileIsRefusedAndKept();
    void historyKeepsTheSpanBeforeTheLatestReading();
};

void ReadingsLogTest::logHoldsTheHeaderAndTheSharedRows()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readings.csv"));
    ReadingsLog log;
    QVERIFY2(log.open(path), qPrintable(log.errorString()));
    log.write(kMorning, 1, 12.5, QStringLiteral("°C"));
    // The unit a,b contains the separator and 1e-7 needs an exponent, so this row tests how
    // ReadingsCsv::row quotes and formats them.
    log.write(kMorning.addSecs(1), 3, 1e-7, QStringLiteral("a,b"));
    log.close();
    // Nothing is written once the file is closed.
    log.write(kMorning, 2, 1, QString());

    QCOMPARE(contents(path),
             expectedLines({
                 ReadingsCsv::row(kMorning, 1, 12.5, QStringLiteral("°C")),
                 ReadingsCsv::row(kMorning.addSecs(1), 3, 1e-7, QStringLiteral("a,b")),
             }));
    // expectedLines only repeats ReadingsCsv::row, so this one literal row pins down the format
    // itself.
    QVERIFY(contents(path).contains("2026-12-17T08:30:00.125+03:00,1,12.5,°C\n"));
    // now() must end in an offset or Z, that is, a time carrying its zone rather than a bare local
    // time.
    QVERIFY(ReadingsLog::now()
                .toString(Qt::ISODate)
                .contains(QRegularExpression("[+-]\\d\\d:\\d\\d$|Z$")));
}

void ReadingsLogTest::rowTimeIsIsoWithMillisecondsAndOffset_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");

    const QDate day(2026, 1, 5);
    QTest::newRow("UTC") << QDateTime(day, QTime(0, 0, 0, 7), Qt::UTC)
                         << "2026-01-05T00:00:00.007Z";
    // A zero offset is written as Z, the same as UTC.
    QTest::newRow("offset 0 is UTC") << QDateTime(day, QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 0)
                                     << "2026-01-05T23:59:59.999Z";
    QTest::newRow("east") << QDateTime(day, QTime(9, 5, 3, 40), Qt::OffsetFromUTC, 5 * 3600 + 1800)
                          << "2026-01-05T09:05:03.040+05:30";
    QTest::newRow("west") << QDateTime(day, QTime(9, 5, 3), Qt::OffsetFromUTC,
                                       -(3 * 3600 + 45 * 60))
                          << "2026-01-05T09:05:03.000-03:45";
    QTest::newRow("seconds of an offset are not written")
        << QDateTime(day, QTime(12, 0), Qt::OffsetFromUTC, 2 * 3600 + 30 * 60 + 15)
        << "2026-01-05T12:00:00.000+02:30";
    // Years are padded to four digits.
    QTest::newRow("year of one digit")
        << QDateTime(QDate(7, 3, 9), QTime(1, 2, 3, 4), Qt::UTC) << "0007-03-09T01:02:03.004Z";
}

void ReadingsLogTest::rowTimeIsIsoWithMillisecondsAndOffset()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    QCOMPARE(ReadingsCsv::row(time, 1, 2, QStringLiteral("V")),
             expected + QStringLiteral(",1,2,V"));
    // A failure row has two empty fields, for value and unit, before its text.
    QCOMPARE(ReadingsCsv::failureRow(time, 3, QStringLiteral("x")),
             expected + QStringLiteral(",3,,,x"));
    // The same text as Qt's own ISO format.
    QCOMPARE(expected, time.toString(Qt::ISODateWithMs));
}

void ReadingsLogTest::rowsReachTheDiskWithinASecondWhileTheFileStaysOpen()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readings.csv"));
    ReadingsLog log;
    QVERIFY(log.open(path));
    // The header is on disk as soon as open returns, before any row is written.
    QCOMPARE(contents(path), expectedLines({}));
    const QString row = ReadingsCsv::row(kMorning, 2, 3.25, QStringLiteral("мА"));
    log.write(kMorning, 2, 3.25, QStringLiteral("мА"));
    // The flush interval plus room for a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(contents(path), expectedLines({row}),
                              3 * ReadingsLog::kFlushIntervalMs);
    // The row arrived while the file stayed open.
    QVERIFY(log.isOpen());
}

void ReadingsLogTest::rowsSurviveACrashOfTheWriter()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readings.csv"));
    QProcess writer;
    // Starts this same test executable in writer mode; main recognises the two extra arguments.
    writer.start(QCoreApplication::applicationFilePath(), {QLatin1String(kCrashingWriter), path});
    QVERIFY(writer.waitForFinished(30000));
    // CrashExit confirms that the child ended abruptly rather than returning from exec.
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QCOMPARE(
        contents(path),
        expectedLines({ReadingsCsv::row(kMorning, 1, 12.5, QStringLiteral("°C")),
                       ReadingsCsv::row(kMorning.addMSecs(100), 2, -0.25, QStringLiteral("МПа"))}));
}

void ReadingsLogTest::existingFileIsRefusedUnlessReplacing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readings.csv"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier readings\n");
    }
    ReadingsLog log;
    // With the default, Refuse, the existing file is left untouched, and a later write to the
    // unopened log changes nothing.
    QVERIFY(!log.open(path));
    QVERIFY(!log.isOpen());
    QVERIFY(!log.errorString().isEmpty());
    log.write(kMorning, 1, 1, QString());
    QCOMPARE(contents(path), QByteArray("earlier readings\n"));

    // Replace drops the old content and writes a fresh header.
    QVERIFY(log.open(path, ReadingsLog::Existing::Replace));
    log.close();
    QCOMPARE(contents(path), expectedLines({}));
}

void ReadingsLogTest::nameOfNoRegularFileIsRefusedAndKept()
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("readings.csv"));
    // makeNamedPipe creates a FIFO; where it fails, the test is skipped.
    if (!makeNamedPipe(fifo))
        QSKIP("No named pipes on this system");
    ReadingsLog log;
    // Opening the FIFO would wait for a reader for ever; replacing it would remove it.
    for (const auto existing : {ReadingsLog::Existing::Refuse, ReadingsLog::Existing::Replace}) {
        QVERIFY(!log.open(fifo, existing));
        QVERIFY2(log.errorString().contains(QStringLiteral("не является обычным файлом")),
                 qPrintable(log.errorString()));
    }
    const QFileInfo kept(fifo);
    // The FIFO is still there and still not a regular file.
    QVERIFY(kept.exists() && !kept.isFile());
}

void ReadingsLogTest::historyKeepsTheSpanBeforeTheLatestReading()
{
    // Keeps a span of 1000 ms before the latest reading.
    ReadingsHistory history(1000);
    history.add(1, 100, 1.0);
    history.add(2, 600, 2.0);
    history.add(1, 1200, 3.0);
    history.add(4, 5000, 9.0); // no such parameter: ignored, the span does not move
    QCOMPARE(history.latestMs(), 1200);
    // At 1200 the span starts at 200, so parameter 1's reading at 100 is dropped while parameter
    // 2's at 600 stays.
    QCOMPARE(history.samples(1).size(), 1u);
    QCOMPARE(history.samples(1).front().value, 3.0);
    QCOMPARE(history.samples(2).size(), 1u);
    // Another parameter's reading moves every strip's span.
    history.add(3, 1700, 4.0);
    QVERIFY(history.samples(2).empty());
    QCOMPARE(history.samples(1).size(), 1u);
}

int main(int argc, char **argv)
{
    // Exactly two arguments after the program name, the first being the writer flag, select the
    // child's role. Every other command line runs the tests.
    if (argc == 3 && qstrcmp(argv[1], kCrashingWriter) == 0) {
        QCoreApplication app(argc, argv);
        return writeThenCrash(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    ReadingsLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readingslog.moc"
