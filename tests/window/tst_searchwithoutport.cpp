#include "linemonitor.h"
#include "portlist.h"
#include "porttexts.h"
#include "serialport.h"
#include "windowfixture.h"
#include "windowtexts.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>

#include <functional>

namespace {

enum class PortState { Missing, NoneConfigured, Busy };

// Calls for a line tool the way the operator may: the button in the menu's row or the "Сервис"
// menu.
void callFor(WindowFixture &fixture, const QString &tool)
{
    if (tool == QLatin1String("scanButton"))
        fixture.click("scanButton");
    else
        fixture.find<QAction>(qPrintable(tool))->trigger();
}

QString missingPort(const WindowFixture &fixture)
{
    return fixture.folder.filePath(QStringLiteral("ttyMissing"));
}

// Starts the window with its port in `state`, `other` holding it when it is busy; the start's
// own box is forgotten.
void startWithout(WindowFixture &fixture, PortState state, SerialPort &other)
{
    switch (state) {
    case PortState::Missing:
        fixture.writeConfig("[Port]\nPort=" + missingPort(fixture).toUtf8() +
                            "\nprot=0\n[Update]\nUpdate=0\n");
        break;
    case PortState::NoneConfigured:
        fixture.writeConfig("[Port]\nPort=\nprot=0\n[Update]\nUpdate=0\n");
        break;
    case PortState::Busy:
        other.setPort(fixture.simulator.portPath());
        other.Open();
        break;
    }
    fixture.start();
    // A busy port has had its box at start already.
    QTRY_COMPARE(fixture.boxes.size(), state == PortState::Busy ? 1 : 0);
    fixture.boxes.clear();
}

// `call` tells `told` in one box, and so again when called a second time.
void verifyToldOnce(WindowFixture &fixture, const QString &told, const std::function<void()> &call)
{
    // The boxes are modal: all of them have come and gone once the call returns.
    call();
    QCOMPARE(fixture.boxes.size(), 1);
    QVERIFY2(fixture.boxes.first().startsWith(told), qPrintable(fixture.boxes.first()));
    call();
    QCOMPARE(fixture.boxes.size(), 2);
    QCOMPARE(fixture.boxes.last(), fixture.boxes.first());
}

} // namespace

// A line tool called for while the window has no port to lend says so in one box, never two in a
// row; the settings dialog it offers leads on to the tool with the port chosen there. The same
// for the monitor's listening.
class SearchWithoutPortTest : public QObject
{
    Q_OBJECT

private slots:
    void lineToolWithoutAPortTellsOnce_data();
    void lineToolWithoutAPortTellsOnce();
    void listenWithoutAPortTellsOnce_data();
    void listenWithoutAPortTellsOnce();
    void portChosenInTheOfferedSettingsLeadsToTheScan();
};

void SearchWithoutPortTest::lineToolWithoutAPortTellsOnce_data()
{
    QTest::addColumn<PortState>("state");
    QTest::addColumn<QString>("tool");
    const std::pair<const char *, PortState> states[] = {
        {"configured port missing", PortState::Missing},
        {"no port configured", PortState::NoneConfigured},
        {"port taken by another program", PortState::Busy}};
    for (const auto &[stateName, state] : states) {
        for (const char *tool : {"scanButton", "ScanAction", "CommissionAction"})
            QTest::addRow("%s, %s", stateName, tool) << state << QString::fromLatin1(tool);
    }
}

void SearchWithoutPortTest::lineToolWithoutAPortTellsOnce()
{
    QFETCH(PortState, state);
    QFETCH(QString, tool);
    if (state == PortState::NoneConfigured && !defaultPortName().isEmpty())
        QSKIP("this system has a serial port, which a first start takes");
    WindowFixture fixture(0, {}, false);
    SerialPort other;
    startWithout(fixture, state, other);
    const QString told = state == PortState::Missing
                             ? WindowTexts::portMissingOfferSettings().arg(missingPort(fixture))
                         : state == PortState::NoneConfigured ? WindowTexts::noPortOfferSettings()
                                                              : PortTexts::busy();
    verifyToldOnce(fixture, told, [&] { callFor(fixture, tool); });
}

void SearchWithoutPortTest::listenWithoutAPortTellsOnce_data()
{
    QTest::addColumn<PortState>("state");
    QTest::newRow("configured port missing") << PortState::Missing;
    QTest::newRow("port taken by another program") << PortState::Busy;
}

void SearchWithoutPortTest::listenWithoutAPortTellsOnce()
{
    QFETCH(PortState, state);
    WindowFixture fixture(0, {}, false);
    SerialPort other;
    startWithout(fixture, state, other);
    fixture.click("monitorButton");
    QPointer<QAbstractButton> listen;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<LineMonitor *>(window))
            listen = window->findChild<QAbstractButton *>(QStringLiteral("listen"));
    }
    QVERIFY(listen);
    verifyToldOnce(fixture, state == PortState::Missing ? PortTexts::notFound() : PortTexts::busy(),
                   [&] { listen->click(); });
    QVERIFY(!listen->isChecked());
}

void SearchWithoutPortTest::portChosenInTheOfferedSettingsLeadsToTheScan()
{
    WindowFixture fixture(0, {}, false);
    SerialPort other;
    startWithout(fixture, PortState::Missing, other);

    const auto yes = [](QWidget *box) {
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
    };
    const QString port = fixture.simulator.portPath();
    const auto choosePort = [port](QWidget *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(port);
        ModalResponder::click(QStringLiteral("Button1"))(dialog);
    };
    // The scan stops at the end of the request it is waiting on.
    const auto closeOnce = [](QWidget *dialog) {
        qobject_cast<QDialog *>(dialog)->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 60000);
    };
    fixture.answers << WindowFixture::later(yes) << WindowFixture::later(choosePort) << closeOnce;
    fixture.click("scanButton");
    QTRY_COMPARE(fixture.boxes,
                 QStringList({WindowTexts::portMissingOfferSettings().arg(missingPort(fixture)),
                              QStringLiteral("TSettingForm"), QStringLiteral("ScanDialog")}));
    auto *windowPort = fixture.window->findChild<SerialPort *>(QStringLiteral("ComPort"));
    QCOMPARE(windowPort->port(), port);
    QTRY_VERIFY(windowPort->isOpen());
}

QTEST_MAIN(SearchWithoutPortTest)
#include "tst_searchwithoutport.moc"
