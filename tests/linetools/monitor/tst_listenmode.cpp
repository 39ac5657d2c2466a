#include "digit.h"
#include "linemonitor.h"
#include "linetracemodel.h"
#include "listenpanel.h"
#include "readingspage.h"
#include "windowfixture.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr int kBoundMs = 60000;
constexpr int kReadings = 6;

enum UnitColumn { Address, Protocol, Requests, Replies, Failures, LastValues };

// The digits of row 1 of the readings page, as they show now.
QString digitsOfRow1(const QWidget &window)
{
    QString shown;
    for (const char *name : {"Digit1", "Digit3", "Digit4", "Digit2"})
        shown += window.findChild<TDigit *>(QLatin1String(name))->Value();
    return shown;
}

QString facedDigits(double value, uint8_t decimalCode)
{
    const ReadingFace face = readingFace(value, decimalCode);
    return QString(face.digits.data(), kReadingPositions);
}

} // namespace

// The line monitor's Listen mode in the window: another master (pultimo-cli poll) polls the
// simulated line, the window listens on the line's tap with its own exchange stopped.
class TestListenMode : public QObject
{
    Q_OBJECT

private slots:
    void listensToAnotherMasterWithoutAByteSent();
};

void TestListenMode::listensToAnotherMasterWithoutAByteSent()
{
    WindowFixture fixture(kProtocolNative, {}, false);
    // The window's port is the tap: what it hears is the line, what it would say reaches nobody.
    const QString tap = fixture.folder.filePath(QStringLiteral("ttyTap"));
    fixture.simulator.close();
    fixture.simulator.setTap(true, tap);
    QVERIFY(fixture.simulator.start(fixture.folder.filePath(QStringLiteral("ttyLine"))));
    fixture.writeConfig("[Port]\nPort=" + tap.toUtf8() + "\nprot=0\n[Update]\nUpdate=0\n");
    fixture.start();
    fixture.click("monitorButton");
    auto *monitor = qobject_cast<LineMonitor *>(*std::find_if(
        QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
        [](QWidget *widget) { return qobject_cast<LineMonitor *>(widget); }));
    QVERIFY(monitor);
    auto *listen = monitor->findChild<QPushButton *>(QStringLiteral("listen"));
    QCOMPARE(listen->text(), QStringLiteral("Прослушивание"));
    listen->click();
    QVERIFY(listen->isChecked());
    auto *units = monitor->findChild<QTableWidget *>(QStringLiteral("units"));
    QVERIFY(units->isVisible());
    const qint64 sentBefore = fixture.simulator.tapReceivedCount();

    QProcess master;
    master.start(PULTIMO_CLI_PATH, {"poll", "--port", fixture.simulator.portPath(), "--baud",
                                    "9600", "--protocol", "ks", "--params", "1", "--interval", "20",
                                    "--count", QString::number(kReadings)});
    QTRY_VERIFY_WITH_TIMEOUT(master.state() == QProcess::NotRunning, kBoundMs);
    QCOMPARE(master.exitCode(), 0);
    const QStringList polled =
        QString::fromUtf8(master.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    // One description, then the readings; every one with its reply.
    QTRY_COMPARE_WITH_TIMEOUT(units->rowCount(), 1, kBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(units->item(0, Replies)->text(), QString::number(kReadings + 1),
                              kBoundMs);
    QCOMPARE(units->item(0, Address)->text(), QStringLiteral("1"));
    QCOMPARE(units->item(0, Protocol)->text(), QStringLiteral("KS"));
    QCOMPARE(units->item(0, Requests)->text(), QString::number(kReadings + 1));
    QCOMPARE(units->item(0, Failures)->text(), QStringLiteral("0"));
    // The last reading the master had is the unit's last value.
    const double last = polled.last().split(u',').value(2).toDouble();
    QVERIFY2(units->item(0, LastValues)->text().contains(QStringLiteral("GetVal 1: ")),
             qPrintable(units->item(0, LastValues)->text()));
    monitor->model().refresh();
    QCOMPARE(monitor->model().counters().requests, kReadings + 1);

    // Chosen, the unit shows its last reading on the readings page's digits.
    units->selectRow(0);
    const uint8_t decimalCode = DeviceState().parameters[0].decimalCode;
    QCOMPARE(digitsOfRow1(*fixture.window), facedDigits(last, decimalCode));

    // Saved as the monitor saves the window's own transactions.
    const QString saved = fixture.folder.filePath(QStringLiteral("heard.csv"));
    QCOMPARE(monitor->saveTo(saved), QString());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A row for each request and each reply.
    QCOMPARE(file.readAll().count("GetVal"), 2 * kReadings);

    // Not a byte from the window while it listened.
    QCOMPARE(fixture.simulator.tapReceivedCount(), sentBefore);
    listen->click();
    QVERIFY(!units->isVisible());
    QCOMPARE(fixture.boxes, QStringList());
}

QTEST_MAIN(TestListenMode)
#include "tst_listenmode.moc"
