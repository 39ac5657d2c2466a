#include "windowfixture.h"

#include "exchangetexts.h"
#include "linetooltexts.h"
#include "portlist.h"
#include "ser2netserver.h"
#include "serialport.h"
#include "windowtexts.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

namespace {

// The configured port does not exist: opening it would raise a box.
const QByteArray kConfigured = "/nonexistent/ttyConfigured";

QByteArray configuredMissing()
{
    return "[Port]\nPort=" + kConfigured + "\nprot=0\n[Update]\nUpdate=0\n";
}

PortEntry entryNamed(const QString &name)
{
    PortEntry entry;
    entry.name = name;
    return entry;
}

// The window with the settings dialog offering `offered` (and the network entry), shown and
// started.
void startOffering(WindowFixture &fixture, const QStringList &offered)
{
    fixture.create();
    fixture.window->setPortList([offered] {
        QList<PortEntry> entries;
        for (const QString &name : offered)
            entries << entryNamed(name);
        return entries;
    });
    fixture.window->show();
    QTRY_VERIFY(!fixture.window->windowTitle().isEmpty());
}

SerialPort *portOf(const WindowFixture &fixture)
{
    return fixture.window->findChild<SerialPort *>(QStringLiteral("ComPort"));
}

} // namespace

// Which port the window runs on, and which one setup.cfg keeps: the one given on the command
// line, one typed by hand into the settings dialog, one chosen from its list.
class PortForThisRunTest : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheGivenPortAndKeepsTheConfiguredOne();
    void typedPortIsUsedToldAndNotKept_data();
    void typedPortIsUsedToldAndNotKept();
    void chosenPortIsKeptAcrossARestart_data();
    void chosenPortIsKeptAcrossARestart();
    void missingOrNoPortIsToldInTheStatusLine_data();
    void missingOrNoPortIsToldInTheStatusLine();
};

void PortForThisRunTest::runsOnTheGivenPortAndKeepsTheConfiguredOne()
{
    WindowFixture fixture(0, configuredMissing(), false);
    fixture.create();
    fixture.window->setPortForThisRun(fixture.simulator.portPath());
    fixture.window->show();
    QTRY_VERIFY(!fixture.window->windowTitle().isEmpty());
    fixture.typeAddress(QString::number(fixture.simulator.state().address));

    QCOMPARE(fixture.boxes, QStringList());
    QCOMPARE(portOf(fixture)->port(), fixture.simulator.portPath());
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
    QVERIFY2(fixture.configText().contains("Port=" + kConfigured + "\n"),
             fixture.configText().constData());
}

void PortForThisRunTest::typedPortIsUsedToldAndNotKept_data()
{
    QTest::addColumn<bool>("enter"); // confirmed with Enter in the field, else with "Ок"
    QTest::newRow("Ок") << false;
    QTest::newRow("Enter") << true;
}

void PortForThisRunTest::typedPortIsUsedToldAndNotKept()
{
    QFETCH(bool, enter);
    WindowFixture fixture(0, configuredMissing(), false);
    const QString typed = fixture.simulator.portPath();
    startOffering(fixture, {QStringLiteral("ttyListed")});

    bool noteShown = false;
    int entriesBefore = 0;
    int entriesAfter = 0;
    fixture.answers << [&](QWidget *dialog) {
        auto *ports = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        entriesBefore = ports->count();
        ports->lineEdit()->selectAll();
        QTest::keyClicks(ports->lineEdit(), typed);
        noteShown = dialog->findChild<QLabel *>(QStringLiteral("PortNote"))->isVisible();
        if (enter)
            QTest::keyClick(ports->lineEdit(), Qt::Key_Return);
        else
            ModalResponder::click(QStringLiteral("Button1"))(dialog);
        entriesAfter = ports->count();
    };
    // The port field of the status line opens the dialog, as "Настройка" does.
    fixture.click("PortField");

    // Used, and told: beside the field, then once in the status line.
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
    QVERIFY(noteShown);
    QCOMPARE(entriesAfter, entriesBefore);
    QCOMPARE(portOf(fixture)->port(), typed);
    QVERIFY(portOf(fixture)->isOpen());
    QCOMPARE(fixture.status(), WindowTexts::portForThisRun().arg(typed));
    QVERIFY(fixture.find<QToolButton>("PortField")->toolTip().contains(typed));

    // Not kept: the next start is on the configured port again.
    fixture.close();
    QVERIFY2(fixture.configText().contains("Port=" + kConfigured + "\n"),
             fixture.configText().constData());
    startOffering(fixture, {QStringLiteral("ttyListed")});
    QCOMPARE(portOf(fixture)->port(), QString::fromUtf8(kConfigured));
}

void PortForThisRunTest::chosenPortIsKeptAcrossARestart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("listed port") << "listed";
    QTest::newRow("symlink to it") << "symlink";
    QTest::newRow("network line") << "network";
}

void PortForThisRunTest::chosenPortIsKeptAcrossARestart()
{
    QFETCH(QString, kind);
    WindowFixture fixture(0, configuredMissing(), false);
    Ser2NetServer server;
    QString chosen = fixture.simulator.portPath();
    QStringList offered{chosen};
    if (kind == QLatin1String("symlink")) {
        // A udev rule's name for the adapter, offered because it leads to a port of the list.
        chosen = fixture.folder.filePath(QStringLiteral("rs485-left"));
        QVERIFY(QFile::link(fixture.simulator.portPath(), chosen));
        const auto links = linksToDevices({fixture.folder.path()});
        QVERIFY(links.values(QFileInfo(fixture.simulator.portPath()).canonicalFilePath())
                    .contains(chosen));
        offered << chosen;
    } else if (kind == QLatin1String("network")) {
        QVERIFY2(server.start(fixture.simulator.portPath(), Ser2NetServer::Mode::Rfc2217),
                 qPrintable(server.errorString()));
        chosen = server.portName();
    }
    startOffering(fixture, offered);

    bool noteShown = true;
    fixture.answers << [&](QWidget *dialog) {
        auto *ports = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        const int row = ports->findText(chosen);
        if (row >= 0)
            ports->setCurrentIndex(row);
        else
            ports->setCurrentText(chosen); // a server's address, typed
        noteShown = dialog->findChild<QLabel *>(QStringLiteral("PortNote"))->isVisible();
        ModalResponder::click(QStringLiteral("Button1"))(dialog);
    };
    fixture.click("ToolButton3");
    QVERIFY(!noteShown);
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
    QCOMPARE(portOf(fixture)->port(), chosen);
    QVERIFY(fixture.status() != WindowTexts::portForThisRun().arg(chosen));

    fixture.close();
    QVERIFY2(fixture.configText().contains("Port=" + chosen.toUtf8() + "\n"),
             fixture.configText().constData());
    startOffering(fixture, offered);
    QCOMPARE(portOf(fixture)->port(), chosen);
    QTRY_VERIFY(portOf(fixture)->isOpen());
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
}

void PortForThisRunTest::missingOrNoPortIsToldInTheStatusLine_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("field");

    QTest::newRow("configured port missing")
        << configuredMissing() << WindowFixture::missingPortStatus(QString::fromUtf8(kConfigured))
        << QString::fromUtf8(kConfigured);
    // An empty name in the file is the system's preferred port; without one, no port.
    QTest::newRow("none configured, none on the system")
        << QByteArray("[Port]\nPort=\n[Update]\nUpdate=0\n")
        << (defaultPortName().isEmpty()
                ? WindowTexts::noPortConfigured().arg(QStringLiteral("Настройка"),
                                                      LineToolTexts::scanButton())
                : QString())
        << (defaultPortName().isEmpty() ? WindowTexts::noPort() : defaultPortName());
}

void PortForThisRunTest::missingOrNoPortIsToldInTheStatusLine()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, told);
    QFETCH(QString, field);
    if (told.isEmpty())
        QSKIP("this system has a serial port, which a first start takes");
    WindowFixture fixture(0, config, false);
    startOffering(fixture, {});
    // Once, in the status line, naming the ways to a port; no box.
    QCOMPARE(fixture.status(), told);
    QCOMPARE(fixture.boxes, QStringList());
    QVERIFY(fixture.find<QToolButton>("PortField")->toolTip().contains(field));
}

QTEST_MAIN(PortForThisRunTest)
#include "tst_portforthisrun.moc"
