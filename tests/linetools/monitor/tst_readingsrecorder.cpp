/*
 * Tests the readings page's log and trend window. Readings shown on a ReadingsPage go as CSV rows
 * to a file picked through an injected chooser, and go into a history that the trend view draws.
 * Each test builds a fresh Page. Its temporary folder and chosen path are set before the page, so
 * the chooser returns a path inside that folder. Clicking logButton starts or stops the log, and
 * rows land only while it is checked. Boxes that come up are answered by ModalResponder with
 * answers built by press.
 */
#include "modalresponder.h"
#include "monitortexts.h"
#include "readingscsv.h"
#include "readingspage.h"
#include "readingsrecorder.h"
#include "trendview.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array when the file cannot be opened, so a missing log compares as empty content
// and does not stop the test here.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The answer casts the box to QMessageBox and clicks the given standard button, so it holds only
// for message boxes that have that button.
ModalResponder::Answer press(QMessageBox::StandardButton which)
{
    return
        [which](QWidget *window) { qobject_cast<QMessageBox *>(window)->button(which)->click(); };
}

// The readings page with its log file chosen in a throwaway folder.
struct Page
{
    // The chooser stands in for the file dialog. The lambda reads `chosen` each time it is called,
    // so a test may change the path after construction, as nameWithoutExtensionGetsCsv does.
    Page()
    {
        page.recorder().setFileChooser([this](QWidget *) { return chosen; });
        logButton = page.findChild<QAbstractButton *>(QStringLiteral("logButton"));
    }

    // Declared before `chosen` because members are initialised in declaration order, and `chosen`
    // needs the folder's path.
    QTemporaryDir folder;
    QString chosen = folder.filePath(QStringLiteral("readings.csv"));
    ReadingsPage page;
    QAbstractButton *logButton = nullptr;
};

} // namespace

class ReadingsRecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void readingsGoToTheChosenFileWithTheirUnits();
    void logRowsSayWhatTheDigitsCouldNotShow();
    void nameWithoutExtensionGetsCsv_data();
    void nameWithoutExtensionGetsCsv();
    void existingFileIsReplacedOnlyWhenTheOperatorSaysSo_data();
    void existingFileIsReplacedOnlyWhenTheOperatorSaysSo();
    void trendFollowsTheReadings();
    void trendStripsShowTheUnitAndTheDecimals_data();
    void trendStripsShowTheUnitAndTheDecimals();
    void trendLineStandsOutOnLightAndDarkPalettes_data();
    void trendLineStandsOutOnLightAndDarkPalettes();
};

void ReadingsRecorderTest::readingsGoToTheChosenFileWithTheirUnits()
{
    Page line;
    line.page.ShowReading(1, 1, 5.0); // before the log: not written
    auto *fileName = line.page.findChild<QLabel *>(QStringLiteral("logFileLabel"));
    QVERIFY(fileName->text().isEmpty());
    line.logButton->click();
    QVERIFY(line.logButton->isChecked());
    // The page says where the readings go while they go there.
    QCOMPARE(fileName->text(), MonitorTexts::logWriting().arg(QStringLiteral("readings.csv")));
    QCOMPARE(fileName->toolTip(), MonitorTexts::logWriting().arg(line.chosen));
    line.page.showUnit(2, QStringLiteral("°C"));
    line.page.ShowReading(2, 1, 21.5);
    // A missed reply blanks the page's units, not the unit of the readings that follow.
    line.page.ClearReading(2);
    line.page.ShowReading(2, 1, 21.75);
    line.page.ShowReading(7, 1, 1.0); // no such row: not written
    line.logButton->click();          // stops and closes
    QVERIFY(!line.logButton->isChecked());
    QVERIFY(fileName->text().isEmpty());
    // Shown after the log stopped, so it must not reach the file: the three lines are the header
    // and the two readings made while logging.
    line.page.ShowReading(2, 1, 22.0);

    const QStringList lines =
        QString::fromUtf8(contents(line.chosen)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], ReadingsCsv::headerWithOverflow());
    // The °C survives ClearReading, and the trailing 0 is the overflow column: 21.5 and 21.75 fit
    // the digits.
    QVERIFY2(lines[1].endsWith(QStringLiteral(",2,21.5,°C,0")), qPrintable(lines[1]));
    QVERIFY2(lines[2].endsWith(QStringLiteral(",2,21.75,°C,0")), qPrintable(lines[2]));
    // The row's own time says its offset from UTC.
    QVERIFY(QDateTime::fromString(lines[1].section(u',', 0, 0), Qt::ISODateWithMs).isValid());
}

void ReadingsRecorderTest::logRowsSayWhatTheDigitsCouldNotShow()
{
    Page line;
    line.logButton->click();
    line.page.showUnit(1, QStringLiteral("V"));
    // A float as the device sends it, more than d.ddd shows, then one that fits.
    line.page.ShowReading(1, 0, double(12.34f));
    line.page.ShowReading(1, 0, double(9.9994f));
    line.logButton->click();

    const QStringList lines =
        QString::fromUtf8(contents(line.chosen)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("time,param,value,unit,overflow"));
    // The row keeps the float's short text 12.34 rather than the widened double's extra digits. It
    // is flagged 1 because the digits with decimal code 0 could not show it, while 9.9994 is
    // flagged 0.
    QVERIFY2(lines[1].endsWith(QStringLiteral(",1,12.34,V,1")), qPrintable(lines[1]));
    QVERIFY2(lines[2].endsWith(QStringLiteral(",1,9.9994,V,0")), qPrintable(lines[2]));
}

void ReadingsRecorderTest::nameWithoutExtensionGetsCsv_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // Each row pairs a typed name with the file expected on disk: .csv is added only when the name
    // itself has no extension, and the dot in the folder "day.5" does not count.
    QTest::newRow("no extension") << "log1"
                                  << "log1.csv";
    QTest::newRow("csv") << "log2.csv"
                         << "log2.csv";
    QTest::newRow("another extension") << "log3.txt"
                                       << "log3.txt";
    QTest::newRow("a dot in the folder only") << "day.5/log4"
                                              << "day.5/log4.csv";
}

void ReadingsRecorderTest::nameWithoutExtensionGetsCsv()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Page line;
    QVERIFY(QDir(line.folder.path()).mkpath(QStringLiteral("day.5")));
    line.chosen = line.folder.filePath(typed);
    line.logButton->click();
    QVERIFY(line.logButton->isChecked());
    line.logButton->click();
    // Only the top folder's files are listed. In the subfolder case the log lies inside day.5, so
    // the top folder holds no file, only the folder made by mkpath.
    QCOMPARE(QDir(line.folder.path()).entryList(QDir::Files),
             written.contains(u'/') ? QStringList() : QStringList{written});
    QVERIFY(QFile::exists(line.folder.filePath(written)));
}

void ReadingsRecorderTest::existingFileIsReplacedOnlyWhenTheOperatorSaysSo_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept") << false;
    QTest::newRow("replaced") << true;
}

void ReadingsRecorderTest::existingFileIsReplacedOnlyWhenTheOperatorSaysSo()
{
    QFETCH(bool, replace);
    Page line;
    {
        // The file already at the chosen path makes the log button ask before replacing it.
        QFile earlier(line.chosen);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier readings\n");
    }
    QStringList boxes;
    // The responder records each box's text in `boxes` and answers with Yes or No, following
    // `replace`.
    ModalResponder responder(boxes, {press(replace ? QMessageBox::Yes : QMessageBox::No)});
    line.logButton->click();
    QCOMPARE(boxes, QStringList{MonitorTexts::logReplace().arg(line.chosen)});
    QCOMPARE(line.logButton->isChecked(), replace);
    // A Yes leaves just the header in the file and the button checked. A No leaves the old bytes
    // and the button unchecked.
    QCOMPARE(contents(line.chosen), replace ? (ReadingsCsv::headerWithOverflow() + u'\n').toUtf8()
                                            : QByteArray("earlier readings\n"));
}

// The trend window the page's button opens.
QWidget *openTrend(ReadingsPage &page)
{
    // After the click, returns the first top-level widget named TrendWindow, or nullptr if the
    // button opened none.
    page.findChild<QAbstractButton *>(QStringLiteral("trendButton"))->click();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("TrendWindow"))
            return widget;
    return nullptr;
}

void ReadingsRecorderTest::trendFollowsTheReadings()
{
    Page line;
    line.page.ShowReading(1, 1, 1.0);
    line.page.ShowReading(3, 1, 3.0);
    const ReadingsHistory &history = line.page.recorder().history();
    // Samples are kept per parameter row, so row 1 holds only its own single reading.
    QCOMPARE(history.samples(1).size(), 1u);
    QCOMPARE(history.samples(3).back().value, 3.0);
    // latestMs is expected to be no earlier than the time of any row's last sample.
    QVERIFY(history.latestMs() >= history.samples(1).back().timeMs);

    QWidget *trend = openTrend(line.page);
    QVERIFY(trend);
    QTRY_VERIFY(trend->isVisible());
    QCOMPARE(trend->windowTitle(), MonitorTexts::trendTitle());
    // Esc closes it, as it would a dialog.
    QApplication::setActiveWindow(trend);
    QTest::keyClick(trend, Qt::Key_Escape);
    QTRY_VERIFY(!trend->isVisible());
}

void ReadingsRecorderTest::trendStripsShowTheUnitAndTheDecimals_data()
{
    QTest::addColumn<int>("decimalCode");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("scale");

    // The scale labels are the strip's top and bottom, with decimals chosen by the code. With code
    // 1, 22.25 and -0.909736 give "22.25" and "-0.91". With code 3, 1500.4 gives "1500". With code
    // 2, a flat line at 3.0 gets labels one above and one below it. An empty unit leaves the title
    // without ", unit".
    QTest::newRow("two decimals") << 1 << QList<double>{21.5, 22.25, -0.909736} << "°C"
                                  << "Пар.2, °C" << QStringList{"22.25", "-0.91"};
    QTest::newRow("whole numbers") << 3 << QList<double>{1500.4, 1200.0} << "об/мин"
                                   << "Пар.2, об/мин" << QStringList{"1500", "1200"};
    QTest::newRow("flat line, no unit") << 2 << QList<double>{3.0, 3.0} << ""
                                        << "Пар.2" << QStringList{"4.0", "2.0"};
}

void ReadingsRecorderTest::trendStripsShowTheUnitAndTheDecimals()
{
    QFETCH(int, decimalCode);
    QFETCH(QList<double>, values);
    QFETCH(QString, unit);
    QFETCH(QString, title);
    QFETCH(QStringList, scale);
    Page line;
    QWidget *trendWindow = openTrend(line.page);
    QVERIFY(trendWindow);
    auto *trend = trendWindow->findChild<TrendView *>();
    // Before any reading the strip has no scale to label.
    QVERIFY(trend->scaleLabels(2).isEmpty());
    line.page.showUnit(2, unit);
    for (const double value : values)
        line.page.ShowReading(2, uint8_t(decimalCode), value);
    QCOMPARE(trend->stripTitle(2), title);
    QCOMPARE(trend->scaleLabels(2), scale);
    // A missed reply blanks the page's units; the next reading keeps its unit all the same.
    line.page.ClearReading(2);
    line.page.ShowReading(2, uint8_t(decimalCode), values.last());
    QCOMPARE(trend->stripTitle(2), title);
}

void ReadingsRecorderTest::trendLineStandsOutOnLightAndDarkPalettes_data()
{
    QTest::addColumn<QColor>("background");
    QTest::newRow("light") << QColor(Qt::white);
    QTest::newRow("dark") << QColor(35, 38, 41);
}

void ReadingsRecorderTest::trendLineStandsOutOnLightAndDarkPalettes()
{
    QFETCH(QColor, background);
    // An empty history is enough here, since only the line colour chosen against the palette's
    // Base is checked.
    ReadingsHistory history;
    TrendView trend(history);
    QPalette palette = trend.palette();
    palette.setColor(QPalette::Base, background);
    trend.setPalette(palette);
    // Far enough apart in lightness to be read at a glance.
    constexpr int kReadable = 90;
    // QColor lightness runs 0 to 255, so 90 is a little over a third of that range.
    QVERIFY2(std::abs(trend.lineColour().lightness() - background.lightness()) >= kReadable,
             qPrintable(trend.lineColour().name()));
}

QTEST_MAIN(ReadingsRecorderTest)
#include "tst_readingsrecorder.moc"
