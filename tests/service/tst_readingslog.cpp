#include "abruptend.h"
#include "isotime.h"
#include "readingscsv.h"
#include "readingshistory.h"
#include "readingslog.h"
#include "systemfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// The child that writes a log and dies without closing it.
constexpr char kCrashingWriter[] = "--write-then-crash";
constexpr int kCrashAfterMs = 1500;

const QDateTime kMorning(QDate(2026, 12, 17), QTime(8, 30, 0, 125), Qt::OffsetFromUTC, 3 * 3600);

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray expectedLines(const QStringList &rows)
{
    QByteArray text = ReadingsCsv::headerWithOverflow().toUtf8() + '\n';
    for (const QString &row : rows)
        text += row.toUtf8() + '\n';
    return text;
}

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
    void valueIsTheShortestTextThatReadsBack_data();
    void valueIsTheShortestTextThatReadsBack();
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
    log.write(kMorning.addSecs(1), 3, 1e-7, QStringLiteral("a,b"));
    log.write(kMorning.addSecs(2), 2, 123456.0, QStringLiteral("V"), true);
    log.close();
    // Nothing is written once the file is closed.
    log.write(kMorning, 2, 1, QString());

    // The rows the command line prints too, with the digits' overflow after them.
    QCOMPARE(contents(path),
             expectedLines({
                 ReadingsCsv::row(kMorning, 1, 12.5, QStringLiteral("°C")) + ",0",
                 ReadingsCsv::row(kMorning.addSecs(1), 3, 1e-7, QStringLiteral("a,b")) + ",0",
                 ReadingsCsv::row(kMorning.addSecs(2), 2, 123456, QStringLiteral("V")) + ",1",
             }));
    QVERIFY(contents(path).startsWith("time,param,value,unit,overflow\n"));
    QVERIFY(contents(path).contains("2026-12-17T08:30:00.125+03:00,1,12.5,°C,0\n"));
    QVERIFY(contents(path).contains("2026-12-17T08:30:02.125+03:00,2,123456,V,1\n"));
    // The clock gives local time with its offset, also where that offset is 0.
    QVERIFY(isoTime(ReadingsLog::now())
                .contains(QRegularExpression(
                    "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")));
}

void ReadingsLogTest::rowTimeIsIsoWithMillisecondsAndOffset_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");

    const QDate day(2026, 1, 5);
    // A clock at offset 0 is told from one kept in UTC by nothing: both are written alike, as
    // every other offset.
    QTest::newRow("UTC") << QDateTime(day, QTime(0, 0, 0, 7), Qt::UTC)
                         << "2026-01-05T00:00:00.007+00:00";
    QTest::newRow("offset 0") << QDateTime(day, QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 0)
                              << "2026-01-05T23:59:59.999+00:00";
    // A time of the system's zone rules, where the system has them.
    if (const QTimeZone berlin("Europe/Berlin"); berlin.isValid()) {
        QTest::newRow("time of a zone, in winter")
            << QDateTime(day, QTime(22, 12, 13), berlin) << "2026-01-05T22:12:13.000+01:00";
        QTest::newRow("time of a zone, in summer")
            << QDateTime(QDate(2026, 7, 1), QTime(22, 12, 13), berlin)
            << "2026-07-01T22:12:13.000+02:00";
    }
    QTest::newRow("east") << QDateTime(day, QTime(9, 5, 3, 40), Qt::OffsetFromUTC, 5 * 3600 + 1800)
                          << "2026-01-05T09:05:03.040+05:30";
    QTest::newRow("west") << QDateTime(day, QTime(9, 5, 3), Qt::OffsetFromUTC,
                                       -(3 * 3600 + 45 * 60))
                          << "2026-01-05T09:05:03.000-03:45";
    QTest::newRow("seconds of an offset are not written")
        << QDateTime(day, QTime(12, 0), Qt::OffsetFromUTC, 2 * 3600 + 30 * 60 + 15)
        << "2026-01-05T12:00:00.000+02:30";
    QTest::newRow("year of one digit")
        << QDateTime(QDate(7, 3, 9), QTime(1, 2, 3, 4), Qt::UTC) << "0007-03-09T01:02:03.004+00:00";
    QTest::newRow("year of five digits")
        << QDateTime(QDate(12026, 3, 9), QTime(1, 2, 3, 4), Qt::UTC)
        << QDateTime(QDate(12026, 3, 9), QTime(1, 2, 3, 4), Qt::UTC)
               .toString(Qt::ISODateWithMs)
               .replace(u'Z', QStringLiteral("+00:00"));
}

void ReadingsLogTest::rowTimeIsIsoWithMillisecondsAndOffset()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    QCOMPARE(ReadingsCsv::row(time, 1, 2, QStringLiteral("V")),
             expected + QStringLiteral(",1,2,V"));
    QCOMPARE(ReadingsCsv::failureRow(time, 3, QStringLiteral("x")),
             expected + QStringLiteral(",3,,,x"));
    // It reads back as the same moment, where the text can hold it; without milliseconds it only
    // lacks them.
    if (time.offsetFromUtc() % 60 == 0 && time.date().year() <= 9999)
        QCOMPARE(QDateTime::fromString(expected, Qt::ISODateWithMs), time);
    QCOMPARE(isoTime(time), QString(expected).remove(QRegularExpression("\\.\\d{3}(?=[+-])")));
}

void ReadingsLogTest::valueIsTheShortestTextThatReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // What a device sends: a float, widened.
    QTest::newRow("12.34 from a float") << double(12.34f) << "12.34";
    QTest::newRow("0.1 from a float") << double(0.1f) << "0.1";
    QTest::newRow("-273.15 from a float") << double(-273.15f) << "-273.15";
    QTest::newRow("16777216 from a float") << double(16777216.0f) << "16777216";
    QTest::newRow("3.4e38 from a float") << double(3.4e38f) << "3.4e+38";
    QTest::newRow("1e-7 from a float") << double(1e-7f) << "1e-07";
    // A double that no float holds keeps all its digits.
    QTest::newRow("0.1 as a double") << 0.1 << "0.1";
    QTest::newRow("12.34 as a double") << 12.34 << "12.34";
    QTest::newRow("16777217") << 16777217.0 << "16777217";
    QTest::newRow("1/3") << 1.0 / 3 << "0.3333333333333333";
    QTest::newRow("beyond a float") << 1e300 << "1e+300";
    QTest::newRow("whole") << 21.0 << "21";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "nan";
}

void ReadingsLogTest::valueIsTheShortestTextThatReadsBack()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    const QString text = valueText(value);
    QCOMPARE(text, expected);
    if (!std::isfinite(value))
        return;
    // The float a device sent comes back from the text, or the double itself.
    const double back = QLocale::c().toDouble(text);
    QVERIFY2(back == value || double(float(back)) == value, qPrintable(text));
    QCOMPARE(ReadingsCsv::row(kMorning, 1, value, QStringLiteral("V")),
             QStringLiteral("2026-12-17T08:30:00.125+03:00,1,%1,V").arg(expected));
}

void ReadingsLogTest::rowsReachTheDiskWithinASecondWhileTheFileStaysOpen()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readings.csv"));
    ReadingsLog log;
    QVERIFY(log.open(path));
    QCOMPARE(contents(path), expectedLines({}));
    const QString row =
        ReadingsCsv::rowWithOverflow(kMorning, 2, 3.25, QStringLiteral("мА"), false);
    log.write(kMorning, 2, 3.25, QStringLiteral("мА"));
    // The flush interval plus room for a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(contents(path), expectedLines({row}),
                              3 * ReadingsLog::kFlushIntervalMs);
    QVERIFY(log.isOpen());
}

void ReadingsLogTest::rowsSurviveACrashOfTheWriter()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readings.csv"));
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QLatin1String(kCrashingWriter), path});
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QCOMPARE(
        contents(path),
        expectedLines({ReadingsCsv::rowWithOverflow(kMorning, 1, 12.5, QStringLiteral("°C"), false),
                       ReadingsCsv::rowWithOverflow(kMorning.addMSecs(100), 2, -0.25,
                                                    QStringLiteral("МПа"), false)}));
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
    QVERIFY(!log.open(path));
    QVERIFY(!log.isOpen());
    QVERIFY(!log.errorString().isEmpty());
    log.write(kMorning, 1, 1, QString());
    QCOMPARE(contents(path), QByteArray("earlier readings\n"));

    QVERIFY(log.open(path, ReadingsLog::Existing::Replace));
    log.close();
    QCOMPARE(contents(path), expectedLines({}));
}

void ReadingsLogTest::nameOfNoRegularFileIsRefusedAndKept()
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("readings.csv"));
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
    QVERIFY(kept.exists() && !kept.isFile());
}

void ReadingsLogTest::historyKeepsTheSpanBeforeTheLatestReading()
{
    ReadingsHistory history(1000);
    history.add(1, 100, 1.0);
    history.add(2, 600, 2.0);
    history.add(1, 1200, 3.0);
    history.add(4, 5000, 9.0); // no such parameter: ignored, the span does not move
    QCOMPARE(history.latestMs(), 1200);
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
    if (argc == 3 && qstrcmp(argv[1], kCrashingWriter) == 0) {
        QCoreApplication app(argc, argv);
        return writeThenCrash(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    ReadingsLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readingslog.moc"
