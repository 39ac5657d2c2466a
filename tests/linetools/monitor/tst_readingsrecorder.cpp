#include "modalresponder.h"
#include "monitortexts.h"
#include "readingscsv.h"
#include "readingspage.h"
#include "readingsrecorder.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ModalResponder::Answer press(QMessageBox::StandardButton which)
{
    return
        [which](QWidget *window) { qobject_cast<QMessageBox *>(window)->button(which)->click(); };
}

// The readings page with its log file chosen in a throwaway folder.
struct Page
{
    Page()
    {
        page.recorder().setFileChooser([this](QWidget *) { return chosen; });
        logButton = page.findChild<QAbstractButton *>(QStringLiteral("logButton"));
    }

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
    void existingFileIsReplacedOnlyWhenTheOperatorSaysSo_data();
    void existingFileIsReplacedOnlyWhenTheOperatorSaysSo();
    void trendFollowsTheReadings();
};

void ReadingsRecorderTest::readingsGoToTheChosenFileWithTheirUnits()
{
    Page line;
    line.page.ShowReading(1, 1, 5.0); // before the log: not written
    line.logButton->click();
    QVERIFY(line.logButton->isChecked());
    line.page.showUnit(2, QStringLiteral("°C"));
    line.page.ShowReading(2, 1, 21.5);
    line.page.ShowReading(7, 1, 1.0); // no such row: not written
    line.logButton->click();          // stops and closes
    QVERIFY(!line.logButton->isChecked());
    line.page.ShowReading(2, 1, 22.0);

    const QStringList lines =
        QString::fromUtf8(contents(line.chosen)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], ReadingsCsv::header());
    QVERIFY2(lines[1].endsWith(QStringLiteral(",2,21.5,°C")), qPrintable(lines[1]));
    // The row's own time says its offset from UTC.
    QVERIFY(QDateTime::fromString(lines[1].section(u',', 0, 0), Qt::ISODateWithMs).isValid());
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
        QFile earlier(line.chosen);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier readings\n");
    }
    QStringList boxes;
    ModalResponder responder(boxes, {press(replace ? QMessageBox::Yes : QMessageBox::No)});
    line.logButton->click();
    QCOMPARE(boxes, QStringList{MonitorTexts::logReplace().arg(line.chosen)});
    QCOMPARE(line.logButton->isChecked(), replace);
    QCOMPARE(contents(line.chosen),
             replace ? (ReadingsCsv::header() + u'\n').toUtf8() : QByteArray("earlier readings\n"));
}

void ReadingsRecorderTest::trendFollowsTheReadings()
{
    Page line;
    line.page.ShowReading(1, 1, 1.0);
    line.page.ShowReading(3, 1, 3.0);
    const ReadingsHistory &history = line.page.recorder().history();
    QCOMPARE(history.samples(1).size(), 1u);
    QCOMPARE(history.samples(3).back().value, 3.0);
    QVERIFY(history.latestMs() >= history.samples(1).back().timeMs);

    line.page.findChild<QAbstractButton *>(QStringLiteral("trendButton"))->click();
    QWidget *trend = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        trend = widget->objectName() == QLatin1String("TrendWindow") ? widget : trend;
    QVERIFY(trend);
    QTRY_VERIFY(trend->isVisible());
    QCOMPARE(trend->windowTitle(), MonitorTexts::trendTitle());
}

QTEST_MAIN(ReadingsRecorderTest)
#include "tst_readingsrecorder.moc"
