#include "windowfixture.h"

#include "exchangetexts.h"
#include "serialport.h"

#include <QComboBox>
#include <QTest>

// The window started with a port for this run only, as `pultimo --port` does.
class PortForThisRunTest : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheGivenPortAndKeepsTheConfiguredOne();
};

void PortForThisRunTest::runsOnTheGivenPortAndKeepsTheConfiguredOne()
{
    // The configured port does not exist: opening it would raise a box.
    const QByteArray configured = "/nonexistent/ttyConfigured";
    WindowFixture fixture(0, "[Port]\nPort=" + configured + "\nprot=0\n[Update]\nUpdate=0\n",
                          false);
    fixture.create();
    fixture.window->setPortForThisRun(fixture.simulator.portPath());
    fixture.window->show();
    QTRY_VERIFY(!fixture.window->windowTitle().isEmpty());
    fixture.typeAddress(QString::number(fixture.simulator.state().address));

    QCOMPARE(fixture.boxes, QStringList());
    QCOMPARE(fixture.window->findChild<SerialPort *>("ComPort")->port(),
             fixture.simulator.portPath());
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());

    // The settings dialog shows the port in use, so that its OK does not switch back.
    QString shown;
    fixture.answers << [&](QWidget *dialog) {
        shown = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText();
        WindowFixture::later(ModalResponder::click("Button2"))(dialog);
    };
    fixture.click("ToolButton3");
    QCOMPARE(shown, fixture.simulator.portPath());

    fixture.close();
    QVERIFY2(fixture.configText().contains("Port=" + configured + "\n"),
             fixture.configText().constData());
}

QTEST_MAIN(PortForThisRunTest)
#include "tst_portforthisrun.moc"
