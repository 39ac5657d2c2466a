#include "readingswatch.h"

#include "eventloopwatch.h"
#include "linetooltexts.h"
#include "porttexts.h"
#include "scandialog.h"
#include "ser2netserver.h"
#include "serialport.h"
#include "unansweringserver.h"
#include "windowtexts.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

using Mode = Ser2NetServer::Mode;

SerialPort &portOf(WindowFixture &fixture)
{
    return *fixture.window->findChild<SerialPort *>(QStringLiteral("ComPort"));
}

// Starts the window on `server`'s line; it connects once the server is known to answer.
bool startOnServer(WindowFixture &fixture, const Ser2NetServer &server, const QByteArray &config)
{
    fixture.writeConfig("[Port]\nPort=" + server.portName().toUtf8() + "\n" + config +
                        "[Update]\nUpdate=0\n");
    fixture.start();
    return QTest::qWaitFor([&] { return portOf(fixture).isOpen(); }, 5000);
}

// The window's line is a ser2net in front of the fixture's simulator.
bool startBehindServer(WindowFixture &fixture, Ser2NetServer &server, Mode mode)
{
    if (!server.start(fixture.simulator.portPath(), mode, 9600)) {
        qWarning() << server.errorString();
        return false;
    }
    return startOnServer(fixture, server, "prot=0\n");
}

} // namespace

Q_DECLARE_METATYPE(Ser2NetServer::Mode)

// The main window on a serial server: chosen in the settings dialog, and lost and found again
// the way an adapter is.
class ServerLineTest : public QObject
{
    Q_OBJECT

private slots:
    void readingsResumeByThemselvesWhenTheServerIsBack_data();
    void readingsResumeByThemselvesWhenTheServerIsBack();
    void settingsDialogTakesAServerByHostAndPort();
    void scanOnARawServerSaysTheSpeedIsTheServers();
    void serverThatNeverAnswersLeavesTheWindowWorking();
};

void ServerLineTest::readingsResumeByThemselvesWhenTheServerIsBack_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("rfc2217") << Mode::Rfc2217;
    QTest::newRow("raw") << Mode::Raw;
}

void ServerLineTest::readingsResumeByThemselvesWhenTheServerIsBack()
{
    QFETCH(Mode, mode);
    WindowFixture fixture(kProtocolNative, {}, false);
    Ser2NetServer server;
    QVERIFY(startBehindServer(fixture, server, mode));
    startReadings(fixture);

    server.kill();
    // As for a lost adapter: blank at once, one box naming the server, the status line waiting.
    QTRY_COMPARE_WITH_TIMEOUT(litSegments(fixture), 0, kNoticedWithinMs);
    const QString lossText =
        PortTexts::connectionLost().arg(QStringLiteral("127.0.0.1")).arg(server.tcpPort());
    QTRY_VERIFY(fixture.boxes.contains(lossText + QLatin1Char(' ')));
    QCOMPARE(fixture.status(), PortTexts::awaitingPort().arg(server.portName()));
    QTest::qWait(1500);
    QCOMPARE(fixture.boxes.count(lossText + QLatin1Char(' ')), 1);
    QCOMPARE(litSegments(fixture), 0);

    QVERIFY(server.restart());
    QElapsedTimer sinceBack;
    sinceBack.start();
    QTRY_VERIFY_WITH_TIMEOUT(litSegments(fixture) > 0, kResumedWithinMs + 2000);
    qInfo("readings back %lld ms after the server", sinceBack.elapsed());
    QCOMPARE(fixture.boxes.count(lossText + QLatin1Char(' ')), 1);
}

void ServerLineTest::settingsDialogTakesAServerByHostAndPort()
{
    WindowFixture fixture(kProtocolNative);
    Ser2NetServer server;
    QVERIFY2(server.start(fixture.simulator.portPath(), Mode::Raw, 9600),
             qPrintable(server.errorString()));
    fixture.answers << [&](QWidget *dialog) {
        auto *ports = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        // The last entry of the list.
        QCOMPARE(ports->itemText(ports->count() - 1), WindowTexts::networkPortEntry());
        ports->setCurrentIndex(ports->count() - 1);
        auto *kind = dialog->findChild<QComboBox *>(QStringLiteral("NetworkKind"));
        QVERIFY(kind->isVisible());
        kind->setCurrentIndex(kind->findText(WindowTexts::networkKindRaw()));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("NetworkHost")),
                         QStringLiteral("127.0.0.1"));
        dialog->findChild<QSpinBox *>(QStringLiteral("NetworkTcpPort"))->setValue(server.tcpPort());
        dialog->findChild<QSpinBox *>(QStringLiteral("ReplyTimeout"))->setValue(900);
        // The speed is the server's: not the tool's to choose.
        QVERIFY(!dialog->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->isEnabled());
        QCOMPARE(ports->currentText(), server.portName());
        ModalResponder::click(QStringLiteral("Button1"))(dialog);
    };
    fixture.click("ToolButton3");
    QTRY_VERIFY(portOf(fixture).isOpen());
    QCOMPARE(portOf(fixture).port(), server.portName());
    QVERIFY2(fixture.window->windowTitle().contains(LineToolTexts::serverSpeed()),
             qPrintable(fixture.window->windowTitle()));
    // The line works: a reading of the brightness goes through the server.
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), QStringLiteral("Операция выполнена успешно"));

    fixture.close();
    const QByteArray saved = fixture.configText();
    QVERIFY2(saved.contains("Port=" + server.portName().toUtf8() + '\n'), saved.constData());
    QVERIFY2(saved.contains("Timeout=900\n"), saved.constData());
}

void ServerLineTest::scanOnARawServerSaysTheSpeedIsTheServers()
{
    // The scan borrows the window's line: the window lets go of the server, the scan connects,
    // and the window connects again after it.
    WindowFixture fixture(kProtocolModbus, {}, false);
    // At 1200 bit/s the scan's time-outs, taken from the wire time, leave room for a busy machine.
    fixture.simulator.setDevices({*LineDevice::fromSpec("ks:5@1200")});
    Ser2NetServer server;
    QVERIFY(server.start(fixture.simulator.portPath(), Mode::Raw, 1200));
    QVERIFY(startOnServer(fixture, server, "Baud=0\nprot=1\n"));
    QStringList speeds;
    fixture.answers << [&](QWidget *window) {
        auto *dialog = qobject_cast<ScanDialog *>(window);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(
            !dialog->findChild<QPushButton *>(QStringLiteral("StopButton"))->isEnabled(), 30000);
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("DeviceTable"));
        for (int row = 0; row < table->rowCount(); ++row)
            speeds << table->item(row, 0)->text();
        table->selectRow(0);
        dialog->findChild<QPushButton *>(QStringLiteral("PickButton"))->click();
    };
    fixture.click("scanButton");

    QCOMPARE(speeds, QStringList{LineToolTexts::serverSpeed()});
    QCOMPARE(fixture.find<QLineEdit>("EditAdr")->text(), QStringLiteral("5"));
    QTRY_VERIFY(portOf(fixture).isOpen());
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), QStringLiteral("Операция выполнена успешно"));
}

void ServerLineTest::serverThatNeverAnswersLeavesTheWindowWorking()
{
    WindowFixture fixture(kProtocolNative, {}, false);
    UnansweringServer server;
    QVERIFY(server.listen());
    const QString portName = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.tcpPort());
    fixture.writeConfig("[Port]\nPort=" + portName.toUtf8() + "\nprot=0\n[Update]\nUpdate=0\n");
    const EventLoopWatch loop;
    fixture.start();
    QCOMPARE(fixture.status(), PortTexts::connecting().arg(portName));

    // The connect time-out's one box, the window answering all the while.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.boxes.isEmpty(), 10000);
    QCOMPARE(fixture.boxes.first().section(u'\n', 0, 0), PortTexts::serverSilent());
    QVERIFY2(loop.longestGapMs() < 1500, qPrintable(QString::number(loop.longestGapMs())));
    QVERIFY(!portOf(fixture).isOpen());
}

QTEST_MAIN(ServerLineTest)
#include "tst_serverline.moc"
