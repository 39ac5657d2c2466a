#include "readingswatch.h"

#include "porttexts.h"
#include "serialport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <sys/resource.h>

namespace {

constexpr int kAwayMs = 3000;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

// The adapter pulled out while the tool polls, and plugged in again: the simulator is stopped and
// started again on the same link.
class PortLossTest : public QObject
{
    Q_OBJECT

private slots:
    void readingsResumeByThemselvesWhenThePortComesBack();
    void operatorsStopWhileAwayIsKept_data();
    void operatorsStopWhileAwayIsKept();
    void oneLossBoxAtATimeThatGoesWhenThePortComesBack();
};

void PortLossTest::readingsResumeByThemselvesWhenThePortComesBack()
{
    WindowFixture fixture(kProtocolNative);
    const QString link = fixture.simulator.portPath();
    startReadings(fixture);

    fixture.simulator.close();
    // Blank at once, the loss told in a box, and the status line says what happens.
    QTRY_COMPARE_WITH_TIMEOUT(litSegments(fixture), 0, kNoticedWithinMs);
    QTRY_VERIFY(fixture.boxes.contains(PortTexts::readFailed() + QLatin1Char(' ')));
    QCOMPARE(fixture.status(), PortTexts::awaitingPort().arg(link));

    const double cpuBefore = processCpuSeconds();
    QTest::qWait(kAwayMs);
    const double cpuSpent = processCpuSeconds() - cpuBefore;
    qInfo("CPU while the port is away: %.1f ms in %d ms", cpuSpent * 1000, kAwayMs);
    QVERIFY2(cpuSpent < 0.1 * kAwayMs / 1000,
             qPrintable(QStringLiteral("%1 s of CPU").arg(cpuSpent)));
    QCOMPARE(litSegments(fixture), 0);
    // Still said while the port is away, though a status text lives only five seconds.
    QCOMPARE(fixture.status(), PortTexts::awaitingPort().arg(link));

    fixture.simulator.clearReceived();
    QVERIFY(fixture.simulator.start(link));
    QElapsedTimer sinceBack;
    sinceBack.start();
    QTRY_VERIFY_WITH_TIMEOUT(litSegments(fixture) > 0, kResumedWithinMs + 2000);
    qInfo("readings back %lld ms after the port", sinceBack.elapsed());
    QVERIFY2(sinceBack.elapsed() < kResumedWithinMs,
             qPrintable(QString::number(sinceBack.elapsed())));
    QCOMPARE(fixture.window->exchangeData().ParamEnabled, (std::array<bool, 3>{true, false, true}));
    // The descriptions are learned again before the polls: the device may be another one.
    const QByteArrayList frames = fixture.simulator.receivedFrames();
    QVERIFY(frames.size() >= 3);
    QCOMPARE(frames[0].at(2), char(0x41)); // GetPar 1
    QCOMPARE(frames[1].at(2), char(0x41)); // GetPar 3
    QCOMPARE(frames[2].at(2), char(0x40)); // GetVal
}

void PortLossTest::operatorsStopWhileAwayIsKept_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("Стоп") << QByteArray("BitBtn2");
    QTest::newRow("Параметры") << QByteArray("ToolButton2");
}

void PortLossTest::operatorsStopWhileAwayIsKept()
{
    QFETCH(QByteArray, button);
    WindowFixture fixture(kProtocolNative);
    const QString link = fixture.simulator.portPath();
    startReadings(fixture);
    fixture.simulator.close();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.boxes.contains(PortTexts::readFailed() + QLatin1Char(' ')),
                             kNoticedWithinMs);

    fixture.click(button.constData());
    fixture.simulator.clearReceived();
    QVERIFY(fixture.simulator.start(link));
    auto *port = fixture.window->findChild<SerialPort *>(QStringLiteral("ComPort"));
    QTRY_VERIFY_WITH_TIMEOUT(port->isOpen(), kResumedWithinMs + 2000);
    QTest::qWait(1000);
    QCOMPARE(fixture.simulator.receivedFrames().size(), 0);
    QCOMPARE(litSegments(fixture), 0);
    // The port itself is back for whatever the operator does next.
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), QStringLiteral("Операция выполнена успешно"));
}

void PortLossTest::oneLossBoxAtATimeThatGoesWhenThePortComesBack()
{
    WindowFixture fixture(kProtocolNative);
    const QString link = fixture.simulator.portPath();
    startReadings(fixture);
    const auto openBoxes = [] {
        int open = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            open += qobject_cast<QMessageBox *>(widget) && widget->isVisible();
        return open;
    };
    // The operator is away from the desk and leaves every box open; the port comes back while
    // one is. The test runs inside the box's own event loop, as long as it is open.
    // A box's address may come again for the next one: a box is new when the last one is gone.
    QPointer<QWidget> lastBox;
    int boxesSeen = 0;
    int mostOpenAtOnce = 0;
    int leftOpen = 0;
    fixture.answers = QList<ModalResponder::Answer>(10000, [&](QWidget *box) {
        mostOpenAtOnce = std::max(mostOpenAtOnce, openBoxes());
        if (box == lastBox)
            return;
        lastBox = box;
        ++boxesSeen;
        QTimer::singleShot(300, fixture.window.get(), [&] {
            fixture.simulator.clearReceived();
            QVERIFY(fixture.simulator.start(link));
        });
        QTimer::singleShot(kNoticedWithinMs + kResumedWithinMs, box, [&leftOpen, box] {
            ++leftOpen;
            qobject_cast<QDialog *>(box)->reject();
        });
    });

    for (int loss = 1; loss <= 3; ++loss) {
        fixture.simulator.close();
        QTRY_COMPARE_WITH_TIMEOUT(boxesSeen, loss, kNoticedWithinMs);
        QTRY_VERIFY_WITH_TIMEOUT(litSegments(fixture) > 0, kResumedWithinMs + 2000);
        QCOMPARE(openBoxes(), 0);
    }
    QCOMPARE(leftOpen, 0);
    QCOMPARE(mostOpenAtOnce, 1);
}

QTEST_MAIN(PortLossTest)
#include "tst_portloss.moc"
