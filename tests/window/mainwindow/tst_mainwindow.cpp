/*
 * Tests the main window class Tz end to end, most of them through WindowFixture, which builds the
 * window against the simulator's port from a setup.cfg text whose %PORT% is the simulator's port
 * path, as the round-trip test's expectations show. A modal window that comes up is handled by the
 * next answer queued in fixture.answers and recorded in fixture.boxes, by its text for message
 * boxes and by class name otherwise, so answers must be queued before the click that raises the
 * window. The helpers build the titles, box texts and config lines the tests expect. initTestCase
 * moves HOME and the XDG folders into a temporary folder before any test function runs.
 */
#include "windowfixture.h"

#include "exchangetexts.h"
#include "language.h"
#include "localhttpserver.h"
#include "manualwindow.h"
#include "portlist.h"
#include "porttexts.h"
#include "serialport.h"
#include "settingsform.h"
#include "updateservice.h"
#include "version.h"
#include "windowtexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <optional>

// Registers Language with the meta-type system, which QTest needs before Language can serve as a
// data column that QFETCH reads in helpButtonAndF1OpenTheManual.
Q_DECLARE_METATYPE(Language)

namespace {

// What a Russian layout reports for the E key: the letter У (Qt 6.4 has no name for it;
// a letter's key code is its upper-case code point).
constexpr int kKeyCyrillicU = 0x0423;
// The fixed start of every window title: the program's name and build version, a run of blanks and
// the label before the protocol; title() appends the rest.
const QString kTitleStart = QStringLiteral("Pultimo-485 " PULTIMO_VERSION "        Протокол: ");
// The status text the update check shows while it runs; the mirror test waits for it to come back
// after another text has replaced it.
const QString kChecking = QStringLiteral("Проверка обновлений...");
// The one path the update check asks the local HTTP server for; tests compare server.requests()
// with a list holding it once, which proves that exactly one request was made.
const QString kPagePath = QStringLiteral("/sluzhebnye-programmy");
// The downloads page offering this very version: no notification window opens.
const QByteArray kSameVersionPage = "<p>Pultimo-485 " PULTIMO_VERSION "</p>";
// The keys every setup.cfg holds; the file may hold more (the update hosts, unknown keys).
const QStringList kStoredKeys = {"left", "top", "Port", "Baud", "Pause", "prot", "SP", "Update"};

// For example, title("ModBus RTU", "9600") gives kTitleStart, then "ModBus RTU", three blanks and
// "9600".
QString title(const QString &protocol, const QString &speed)
{
    return kTitleStart + protocol + QStringLiteral("   ") + speed;
}

// What an error box shows: the text and one blank.
QString box(const QString &text)
{
    // For example, box("Ошибка связи") is "Ошибка связи " with one blank at the end; the lost-port
    // test expects the same trailing blank on PortTexts::readFailed().
    return text + QLatin1Char(' ');
}

// The start of an error box about a port that did not open: its own text and the port's name. The
// hint after them is the port layer's concern and is not held here.
QString portBox(const QString &text, const QString &port)
{
    // For example, portBox(PortTexts::busy(), "/dev/ttyX") is the busy text, a line break and
    // "Порт: /dev/ttyX"; portBoxHeads cuts a recorded box down to this much before comparing.
    return text + QStringLiteral("\nПорт: ") + port;
}

// The boxes with every port box cut down to what portBox holds.
QStringList portBoxHeads(const QStringList &boxes)
{
    // Boxes without the port marker, such as "TSettingForm", pass unchanged and in their order.
    QStringList heads;
    // section(..., 0, 1) keeps the first two lines, so the result equals portBox() only while the
    // box's own text is a single line.
    for (const QString &text : boxes)
        heads << (text.contains(QStringLiteral("\nПорт: ")) ? text.section(QLatin1Char('\n'), 0, 1)
                                                            : text);
    return heads;
}

// The status text with the three counters appended, as the window shows once the E key has turned
// them on.
QString withCounters(const QString &text, const ExchangeData &data)
{
    // The counters come in this order: requests, CRC errors, replies that never came. After one
    // successful read this gives the text, the run of blanks and "1 / 0 / 0".
    return QStringLiteral("%1         %2 / %3 / %4")
        .arg(text)
        .arg(data.RequestCount)
        .arg(data.CrcErrorCount)
        .arg(data.NoReplyCount);
}

// The file's lines without the ones that name a key outside kStoredKeys.
QStringList storedLines(const QByteArray &text)
{
    // Section headers are always kept. Lines not shaped like key=value, such as a "; comment",
    // have their whole trimmed text as the key, match no stored key and are dropped. Order is
    // kept, so the result can be compared with a list.
    QStringList lines;
    for (const QString &line :
         QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The key is everything before the first '=', trimmed, so "Baud = 3" still counts as Baud.
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        if (line.startsWith(QLatin1Char('[')) || kStoredKeys.contains(key))
            lines << line.trimmed();
    }
    return lines;
}

// A config for the update tests: the simulator's port, protocol 1, the check switched on or off,
// and the vendor hosts pointing at the loopback address and at `webHost`. No Baud line, so the
// default speed applies.
QByteArray updateConfig(const QString &webHost, bool check)
{
    // `check` becomes the Update value "1" or "0"; the tests that switch the check off expect
    // "Update=0" to be written back at close.
    return "[Port]\nPort=%PORT%\nprot=1\n[Update]\nUpdate=" + QByteArray(check ? "1" : "0") +
           "\nVendorHost=127.0.0.1\nVendorWebHost=" + webHost.toUtf8() + "\n";
}

// What the settings dialog showed when it came up.
struct DialogSeen
{
    // The port combo's text as shown, a name that need not be one of its entries.
    QString port;
    // The index of the entry whose text matches the shown speed, -1 when none matches; it stays -1
    // when the answer never ran.
    int speed = -1;
    // Same as speed: an index into the protocol list, or -1.
    int protocol = -1;
    // Every entry of the port list, in order, so a test can check that the network entry follows
    // the system's ports.
    QStringList ports;
    // Checked against the main window's position plus (170, 100) in the settings tests.
    QPoint position;
};

// Fills the settings dialog as the operator types (an empty text leaves a list alone) and
// presses `button` ("Button1" OK, "Button2" Cancel); what it showed first goes to `seen`.
ModalResponder::Answer fillSettings(DialogSeen *seen, const QString &port, const QString &speed,
                                    const QString &protocol, const QString &button)
{
    // The lambda captures everything by value, so the answer keeps working after fillSettings has
    // returned and its arguments are gone; the responder calls it once the dialog is up.
    return [=](QWidget *window) {
        // A failing QVERIFY returns from this answer only; the failure is still recorded for the
        // test function.
        QVERIFY(qobject_cast<TSettingForm *>(window));
        auto *ports = window->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        auto *speeds = window->findChild<QComboBox *>(QStringLiteral("ComboBox2"));
        auto *protocols = window->findChild<QComboBox *>(QStringLiteral("ComboBox3"));
        // Read before any field is typed into, so `seen` holds what the dialog offered, not what
        // the answer typed.
        if (seen) {
            seen->port = ports->currentText();
            // findText on the shown text gives -1 for a typed value that is not in the list, which
            // lets a test tell a listed choice from an unlisted one.
            seen->speed = speeds->findText(speeds->currentText(), Qt::MatchExactly);
            seen->protocol = protocols->findText(protocols->currentText(), Qt::MatchExactly);
            for (int i = 0; i < ports->count(); ++i)
                seen->ports << ports->itemText(i);
            seen->position = window->pos();
        }
        // setEditText types into the editable combo as an operator would; whether the text matches
        // an entry is left to the dialog to judge on OK.
        if (!port.isEmpty())
            ports->setEditText(port);
        if (!speed.isEmpty())
            speeds->setEditText(speed);
        if (!protocol.isEmpty())
            protocols->setEditText(protocol);
        WindowFixture::later(ModalResponder::click(button))(window);
    };
}

// Native virtual key and native modifiers are zero, so only the scan code names the physical key;
// this lets one test send the same E key with the key code and text of different layouts.
QKeyEvent keyPress(Qt::Key key, const QString &text, quint32 scanCode,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
}

// A stand-in vendor host that only counts who connects.
class ConnectionCounter : public QTcpServer
{
public:
    // Listens on any free loopback port; webHost() reports the port that was chosen.
    ConnectionCounter()
    {
        listen(QHostAddress::LocalHost);
        // One newConnection signal may stand for several waiting connections, so the loop drains
        // them all and counts each.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                // The socket is never read; deleteLater frees it once control is back in the event
                // loop rather than inside this handler.
                socket->deleteLater();
            }
        });
    }
    // Given as VendorWebHost, so any connection the update check makes lands here and is counted.
    QString webHost() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    // 0 after the switched-off test's wait; above 0 once an unparsable Update value has been taken
    // as on.
    int connections = 0;
};

} // namespace

// Each slot is a test function that QTest runs in declaration order; the `_data` slots supply the
// rows for the test function of the same name.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Start-up and title.
    void startsAgainstTheSimulatorAndReadsTheBrightness();
    void startUpWithoutSetupCfgUsesTheDefaults();
    void startUpReadsTheFileAtCreationAndStartsOnFirstActivation();
    void titleNamesTheProtocolAndTheSpeed_data();
    void titleNamesTheProtocolAndTheSpeed();
    void portThatCannotBeOpenedShowsItsOwnTextAndTheProgramGoesOn_data();
    void portThatCannotBeOpenedShowsItsOwnTextAndTheProgramGoesOn();
    void updateCheckRunsEvenWhenThePortFailed();

    // Status line, error box, E key, hints.
    void showErrorIsAModalBoxWithTheTextAndOneBlank_data();
    void showErrorIsAModalBoxWithTheTextAndOneBlank();
    void eKeyTurnsTheCountersOnAndStillTypes_data();
    void eKeyTurnsTheCountersOnAndStillTypes();
    void statusTextLivesFiveSecondsAfterTheLastCall();
    void updateStatusIsMirroredEverySecondAndOutlivesTheStatusLife();
    void hintsAppearAfter200msAndHideAfter5000ms();

    // Tool buttons.
    void pageButtonsSwitchPagesAndParametersStopsPolling();
    void settingsButtonStopsPollingAndShowsTheFilledDialog();
    void helpButtonAndF1OpenTheManual_data();
    void helpButtonAndF1OpenTheManual();
    void manualLinksStandOutOnLightAndDarkPalettes_data();
    void manualLinksStandOutOnLightAndDarkPalettes();
    void windowAndToolButtonsShowTheirPictures();

    // Close.
    void closeNeverHangs_data();
    void closeNeverHangs();
    void lostPortWhilePollingGivesExactlyOneBox();
    void tabGoesFromTheToolBarIntoThePage();

    // Settings dialog and setup.cfg.
    void configurationRoundTripKeepsUnknownKeys();
    void valuesThatDoNotParseGiveTheDefaults();
    void pauseThatIsNoIntegerAtCloseKeepsTheValueReadAtStart_data();
    void pauseThatIsNoIntegerAtCloseKeepsTheValueReadAtStart();
    void closeBeforeTheFirstShowKeepsThePauseReadAtStart();
    void settingsOkWithoutASelectedEntryKeepsThePreviousValue_data();
    void settingsOkWithoutASelectedEntryKeepsThePreviousValue();
    void settingsOkUntouchedReopensTheSamePort();
    void settingsOkWithAPortThatFailsKeepsTheDialogOpen();
    void settingsCancelChangesNothing();
    void settingsConfirmedAreOnDiskAtOnceThePlaceAtTheClose_data();
    void settingsConfirmedAreOnDiskAtOnceThePlaceAtTheClose();
    void settingsDialogPortListThatCannotBeReadRaisesNoBox();

    // The window's part of the update check.
    void noUpdateCheckWhenItIsSwitchedOff();
    void dontShowAgainDisablesDownloadAndIsSavedAsZero();
    void cancelWithoutTheTickKeepsTheCheckOn();

private:
    // Serves as HOME and as the root of every XDG folder for the whole run; it lives as long as
    // the test object, so it is removed only after the last test.
    QTemporaryDir m_home;
};

// Runs once before any test function, so no test creates a window while the user's own environment
// is still in force.
void MainWindowTest::initTestCase()
{
    // Nothing of the tests may reach the user's own folders.
    QVERIFY(m_home.isValid());
    // Any path the program takes from HOME now lies inside the temporary folder.
    qputenv("HOME", m_home.path().toUtf8());
    // Each variable points to a subfolder named after itself, for example XDG_CONFIG_HOME to
    // <temporary folder>/XDG_CONFIG_HOME.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR"})
        qputenv(name, m_home.filePath(QString::fromLatin1(name)).toUtf8());
    // Only the runtime folder is created here: Qt's standard paths expect it to exist and to be
    // readable, writable and searchable by its owner alone, and they warn otherwise.
    QDir().mkpath(m_home.filePath(QStringLiteral("XDG_RUNTIME_DIR")));
    QFile::setPermissions(m_home.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The plainest start: a default fixture, no modal window during start-up, and one read that
// succeeds against the simulator.
void MainWindowTest::startsAgainstTheSimulatorAndReadsTheBrightness()
{
    WindowFixture fixture;
    QVERIFY(fixture.boxes.isEmpty());
    // BitBtn9 is the button that reads over the line; many later tests use it as the proof that
    // the port and protocol in force work.
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), QStringLiteral("Операция выполнена успешно"));
}

void MainWindowTest::startUpWithoutSetupCfgUsesTheDefaults()
{
    // A fresh folder, so setup.cfg does not exist when the window is made.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("setup.cfg"));
    // Collects every modal window the responder meets, in order.
    QStringList log;
    // Any modal window is closed; the port's box is the one expected. The update check that the
    // defaults start goes to the default vendor host (without a network it ends at the name
    // lookup); that it starts is checked against a local host in
    // valuesThatDoNotParseGiveTheDefaults.
    const ModalResponder responder(log, {});
    // The first port present, an adapter before others; on a machine without one, none.
    const QString defaultPort = defaultPortName();
    // Made directly rather than through WindowFixture, so no setup.cfg is written beforehand.
    auto window = std::make_unique<Tz>(path);
    // Before the first showing nothing has placed the window yet.
    QCOMPARE(window->pos(), QPoint(0, 0));
    window->show();
    // QTRY: start-up runs on the first activation, after show(), so the title is filled in only
    // later.
    QTRY_COMPARE(window->windowTitle(), title("ModBus RTU", "9600"));
    auto *port = window->findChild<SerialPort *>(QStringLiteral("ComPort"));
    QCOMPARE(port->port(), defaultPort);
    QCOMPARE(port->baudRate(), 9600);
    // Only with no port on the machine does the start-up raise the port box; elsewhere the first
    // port present opens.
    if (defaultPort.isEmpty()) {
        QTRY_VERIFY(!log.isEmpty());
        // On a networked machine the default vendor host may offer an update; it is refused.
        log.removeAll(QStringLiteral("TForm1"));
        // The box joins the not-found text and the hint with a line break, then box() adds the
        // trailing blank.
        QCOMPARE(log, QStringList{box(PortTexts::notFound() + QLatin1Char('\n') +
                                      PortTexts::noPortHint())});
        // With no port to open, the port stays closed while the program goes on.
        QVERIFY(!port->isOpen());
    }
    // The default pause is 500, not the designed 100 that the field shows before start-up.
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(),
             QStringLiteral("500"));
    // The protocol switch button offers the other protocol; under the default ModBus it reads
    // "KS".
    QCOMPARE(window->findChild<QAbstractButton *>(QStringLiteral("BitBtn23"))->text(),
             QStringLiteral("KS"));
    QCOMPARE(window->exchangeData().ProtocolMode, uint8_t(1));
    // Read after showing, because the file must hold where the window actually stood when it was
    // closed.
    const QPoint position = window->pos();

    // Closing writes setup.cfg; resetting the pointer destroys the window before the file is
    // opened.
    window->close();
    window.reset();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Baud=3 is the index of 9600, as the title rows show; SP=1 and Update=1 are the defaults
    // written back, in the order the file keeps them.
    const QStringList expected = {QStringLiteral("[form]"),
                                  QStringLiteral("left=%1").arg(position.x()),
                                  QStringLiteral("top=%1").arg(position.y()),
                                  QStringLiteral("[Port]"),
                                  QStringLiteral("Port=") + defaultPort,
                                  QStringLiteral("Baud=3"),
                                  QStringLiteral("Pause=500"),
                                  QStringLiteral("prot=1"),
                                  QStringLiteral("SP=1"),
                                  QStringLiteral("[Update]"),
                                  QStringLiteral("Update=1")};
    // storedLines drops the update hosts and anything else outside kStoredKeys, so only the known
    // keys are compared.
    QCOMPARE(storedLines(file.readAll()), expected);
}

void MainWindowTest::startUpReadsTheFileAtCreationAndStartsOnFirstActivation()
{
    // With false the fixture does not start the window; create() below builds it without showing
    // it, so the state between construction and first activation can be checked.
    WindowFixture fixture(0,
                          "[form]\nleft=40\ntop=30\n[Port]\nPort=%PORT%\nBaud=5\nPause=750\n"
                          "prot=0\n[Update]\nUpdate=0\n",
                          false);
    // A German default locale, whose decimal point is ','; the start-up is expected to make it '.'
    // again.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    fixture.create();
    Tz &window = *fixture.window;
    auto *port = window.findChild<SerialPort *>(QStringLiteral("ComPort"));
    auto *edit1 = window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *parameters = window.findChild<QWidget *>(QStringLiteral("TabPar"));
    auto *levels = parameters->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    auto *settings = window.findChild<TSettingForm *>();

    // FormCreate: the file is read and the window placed, the hint timing set, the settings
    // dialog made hidden and placed beside the window; nothing of the start-up has run yet.
    QCOMPARE(window.pos(), QPoint(40, 30));
    // The hint delay is already in force from creation on.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);
    QVERIFY(settings && settings->isHidden());
    // Beside the window: its position (40, 30) plus (170, 100).
    QCOMPARE(settings->pos(), QPoint(210, 130));
    // The update notification window exists from creation on, hidden until a check has something
    // to show.
    bool notificationMade = false;
    for (QWidget *widget : QApplication::topLevelWidgets())
        notificationMade |= widget->inherits("TForm1") && widget->isHidden();
    QVERIFY(notificationMade);
    // None of the start-up has run yet: no title, no open port, the pause field at its designed
    // value.
    QVERIFY(window.windowTitle().isEmpty());
    QVERIFY(!port->isOpen());
    QVERIFY(port->port().isEmpty());
    QCOMPARE(edit1->text(), QStringLiteral("100")); // as designed
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    // Set away from 0 so the check after the first activation proves the start-up resets it.
    levels->setCurrentIndex(2);

    // FormActivate on the first showing.
    window.show();
    // Baud=5 gives 38400 and prot=0 the non-ModBus protocol, as read from the file.
    QTRY_COMPARE(window.windowTitle(), title("Korsalin", "38400"));
    QVERIFY(port->isOpen());
    QCOMPARE(port->port(), fixture.simulator.portPath());
    QCOMPARE(port->baudRate(), 38400);
    QCOMPARE(edit1->text(), QStringLiteral("750"));
    // The start-up changed the default locale, so its decimal point is '.' again.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    // The parameters page's first level list is reset to its first entry, whose text is
    // "Номинальный".
    QCOMPARE(levels->currentIndex(), 0);
    QCOMPARE(levels->currentText(), QStringLiteral("Номинальный"));
    QCOMPARE(pages->currentWidget(), parameters);
    // Showing did not move the window from the place the file gave it.
    QCOMPARE(window.pos(), QPoint(40, 30));
    QVERIFY(fixture.boxes.isEmpty());

    // Only the first activation starts up.
    edit1->setText(QStringLiteral("900"));
    levels->setCurrentIndex(1);
    window.hide();
    window.show();
    // An explicit WindowActivate, since hide and show need not produce one under every window
    // manager; the 200 ms wait gives any start-up a chance to run before the check.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    QTest::qWait(200);
    QCOMPARE(edit1->text(), QStringLiteral("900"));
    QCOMPARE(levels->currentIndex(), 1);

    // And the exchange works.
    fixture.typeAddress(QString::number(fixture.simulator.state().address));
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());
    QVERIFY(fixture.boxes.isEmpty());
}

void MainWindowTest::titleNamesTheProtocolAndTheSpeed_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("title");

    // Each row is prot, Baud index and the title expected: index 0 gives 1200, 3 gives 9600 and 7
    // gives 115200.
    QTest::newRow("KS 1200") << 0 << 0 << title("Korsalin", "1200");
    QTest::newRow("KS 9600") << 0 << 3 << title("Korsalin", "9600");
    QTest::newRow("MB 9600") << 1 << 3 << title("ModBus RTU", "9600");
    QTest::newRow("MB 115200") << 1 << 7 << title("ModBus RTU", "115200");
}

void MainWindowTest::titleNamesTheProtocolAndTheSpeed()
{
    QFETCH(int, protocol);
    QFETCH(int, baud);
    QFETCH(QString, title);
    WindowFixture fixture(uint8_t(protocol),
                          "[Port]\nPort=%PORT%\nBaud=" + QByteArray::number(baud) +
                              "\nprot=" + QByteArray::number(protocol) + "\n[Update]\nUpdate=0\n");
    // The fixture has already started the window, so the title is complete.
    QCOMPARE(fixture.window->windowTitle(), title);
    auto *switchButton = fixture.find<QAbstractButton>("BitBtn23");
    // The switch button always offers the protocol that is not in force.
    QCOMPARE(switchButton->text(), protocol ? QStringLiteral("KS") : QStringLiteral("MB RTU"));
    QCOMPARE(switchButton->toolTip(),
             protocol ? QStringLiteral("Сменить протокол в приборе на Korsalin")
                      : QStringLiteral("Сменить протокол в приборе на ModBus RTU"));
    // BitBtn19 is shown under ModBus, BitBtn20 is hidden in both, and BitBtn13 and BitBtn14 are
    // enabled under the other protocol.
    if (protocol)
        QVERIFY(!fixture.find<QWidget>("BitBtn19")->isHidden());
    QVERIFY(fixture.find<QWidget>("BitBtn20")->isHidden());
    if (!protocol) {
        QVERIFY(fixture.find<QWidget>("BitBtn13")->isEnabled());
        QVERIFY(fixture.find<QWidget>("BitBtn14")->isEnabled());
    }
    // The title follows the values in force: a read over the line works at that protocol.
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());
}

void MainWindowTest::portThatCannotBeOpenedShowsItsOwnTextAndTheProgramGoesOn_data()
{
    // A busy port is told in a box with its own text; a missing one only in the status line, so
    // its row carries no text.
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("text");

    // A missing port is told in the status line, not in a box.
    QTest::newRow("missing") << false << QString();
    QTest::newRow("taken by another program") << true << PortTexts::busy();
}

void MainWindowTest::portThatCannotBeOpenedShowsItsOwnTextAndTheProgramGoesOn()
{
    QFETCH(bool, busy);
    QFETCH(QString, text);
    WindowFixture fixture(0, "[Port]\nPort=%PORT%\nprot=0\n[Update]\nUpdate=0\n", false);
    const QString missing = fixture.folder.filePath(QStringLiteral("ttyMissing"));
    // A second SerialPort holds the simulator's port open, so the window's attempt to open it
    // fails as taken.
    SerialPort other;
    if (busy) {
        other.setPort(fixture.simulator.portPath());
        other.Open();
    } else {
        // The file is rewritten to name a path in the test folder that does not exist.
        fixture.writeConfig("[Port]\nPort=" + missing.toUtf8() + "\nprot=0\n[Update]\nUpdate=0\n");
    }
    // The name the window must report and that the settings dialog must show first.
    const QString configured = busy ? fixture.simulator.portPath() : missing;

    fixture.start();
    // The boxes expected from start-up: one port box for the busy case, none for the missing one.
    const QStringList told = busy ? QStringList{portBox(text, configured)} : QStringList();
    if (busy)
        QTRY_COMPARE(portBoxHeads(fixture.boxes), told);
    else
        QCOMPARE(fixture.status(), WindowFixture::missingPortStatus(configured));
    auto *port = fixture.window->findChild<SerialPort *>(QStringLiteral("ComPort"));
    QVERIFY(!port->isOpen());
    QCOMPARE(fixture.window->windowTitle(), title("Korsalin", "9600"));
    // The program goes on: the window answers, and the settings dialog can open another port.
    fixture.window->ShowStatus(QStringLiteral("жив"));
    QCOMPARE(fixture.status(), QStringLiteral("жив"));
    // Frees the port, so the dialog's choice below can open it.
    other.Close();
    DialogSeen seen;
    // Queued before the click, as the dialog is modal and the click returns only after the answer
    // has pressed OK.
    fixture.answers << fillSettings(&seen, fixture.simulator.portPath(), {}, {}, "Button1");
    fixture.click("ToolButton3");
    QCOMPARE(seen.port, configured);
    // The settings dialog itself is recorded by class name after the start-up's boxes.
    QCOMPARE(portBoxHeads(fixture.boxes), told + QStringList{QStringLiteral("TSettingForm")});
    QVERIFY(port->isOpen());
    QCOMPARE(port->port(), fixture.simulator.portPath());
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());

    // A port typed by hand is used for this run only.
    fixture.close();
    // The port typed into the dialog is not saved: the file still names the port that failed.
    QVERIFY2(fixture.configText().contains("Port=" + configured.toUtf8() + "\n"),
             fixture.configText().constData());
}

void MainWindowTest::updateCheckRunsEvenWhenThePortFailed()
{
    LocalHttpServer server;
    server.setRoute(kPagePath, kSameVersionPage);
    // The config is first written with the simulator's port, then that path is swapped for one
    // that does not exist.
    WindowFixture fixture(1, updateConfig(server.webHost(), true), false);
    QByteArray config = fixture.configText();
    config.replace(fixture.simulator.portPath().toUtf8(),
                   fixture.folder.filePath(QStringLiteral("ttyMissing")).toUtf8());
    fixture.writeConfig(config);
    fixture.start();
    QCOMPARE(fixture.status(), WindowFixture::missingPortStatus(
                                   fixture.folder.filePath(QStringLiteral("ttyMissing"))));
    // The check still makes its one request although the port could not be opened.
    QTRY_COMPARE(server.requests(), QStringList{kPagePath});
    QCOMPARE(fixture.boxes, QStringList());
    // The page offers the same version, so the check ends quietly and its status text clears.
    QTRY_VERIFY(fixture.window->updateService().UpdateStatusText().isEmpty());
}

void MainWindowTest::showErrorIsAModalBoxWithTheTextAndOneBlank_data()
{
    QTest::addColumn<QString>("text");
    // The empty row shows that an empty text still gives a box, holding just the blank.
    QTest::newRow("text") << QStringLiteral("Неверно задан заводской номер");
    QTest::newRow("empty") << QString();
}

void MainWindowTest::showErrorIsAModalBoxWithTheTextAndOneBlank()
{
    QFETCH(QString, text);
    WindowFixture fixture;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    // The answer records the box's properties, then closes it with OK.
    fixture.answers << [&](QWidget *window) {
        auto *messageBox = qobject_cast<QMessageBox *>(window);
        QVERIFY(messageBox);
        caption = messageBox->windowTitle();
        icon = messageBox->icon();
        buttons = messageBox->standardButtons();
        modal = messageBox->isModal();
        messageBox->button(QMessageBox::Ok)->click();
    };
    // ShowError returns only after the box has closed, so the box is already recorded on the next
    // line.
    fixture.window->ShowError(text);
    // It returns only once the box has been closed.
    QCOMPARE(fixture.boxes, QStringList{box(text)});
    QCOMPARE(caption, QStringLiteral("Ошибка"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(modal);
    // The error goes to a box only; the status line stays empty.
    QVERIFY(fixture.status().isEmpty());
}

void MainWindowTest::eKeyTurnsTheCountersOnAndStillTypes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");

    // Each row is the key code and text the layout reports for the physical E key, with its
    // modifiers.
    QTest::newRow("E, Latin layout")
        << int(Qt::Key_E) << QStringLiteral("e") << int(Qt::NoModifier);
    QTest::newRow("E, Russian layout")
        << int(kKeyCyrillicU) << QStringLiteral("у") << int(Qt::NoModifier);
    QTest::newRow("Shift+E, Russian layout")
        << int(kKeyCyrillicU) << QStringLiteral("У") << int(Qt::ShiftModifier);
    QTest::newRow("Shift+E, Latin layout")
        << int(Qt::Key_E) << QStringLiteral("E") << int(Qt::ShiftModifier);
    // The edit types nothing for it, but the key still reaches it.
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << QString() << int(Qt::ControlModifier);
}

void MainWindowTest::eKeyTurnsTheCountersOnAndStillTypes()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    constexpr quint32 kScanCodeE = 26; // X11/evdev key code of the E key
    constexpr quint32 kScanCodeR = 27;
    WindowFixture fixture;
    const ExchangeData &data = fixture.window->exchangeData();
    // The readings page, where the pause field Edit1 is typed into.
    fixture.click("ToolButton1");
    auto *edit = fixture.find<QLineEdit>("Edit1");
    // The window is made active and the edit focused, so the key events sent below reach the edit.
    fixture.window->activateWindow();
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    edit->clear();

    // Another key types and leaves the counters off.
    QKeyEvent other = keyPress(Qt::Key_R, QStringLiteral("r"), kScanCodeR);
    QApplication::sendEvent(QApplication::focusWidget(), &other);
    QCOMPARE(edit->text(), QStringLiteral("r"));
    fixture.window->ShowStatus(QStringLiteral("До"));
    QCOMPARE(fixture.status(), QStringLiteral("До"));

    // Same scan code, whatever key code and text the layout gives: each row must turn the counters
    // on.
    QKeyEvent e = keyPress(Qt::Key(key), text, kScanCodeE, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(QApplication::focusWidget(), &e);
    // The key is not swallowed: its text, if any, still reaches the edit.
    QCOMPARE(edit->text(), QStringLiteral("r") + text);
    // The text on the line stays until the next status text, which carries the counters.
    QCOMPARE(fixture.status(), QStringLiteral("До"));
    fixture.window->ShowStatus(QStringLiteral("После"));
    QCOMPARE(fixture.status(), QStringLiteral("После         0 / 0 / 0"));
    fixture.window->ShowStatus(QString());
    // With counters on, an empty text no longer clears the line: the blanks and counters stay.
    QCOMPARE(fixture.status(), QStringLiteral("         0 / 0 / 0"));

    // An exchange's status text carries them too.
    fixture.click("ToolButton2");
    fixture.click("BitBtn9");
    QTRY_VERIFY(fixture.status().startsWith(ExchangeTexts::success()));
    QCOMPARE(data.RequestCount, 1);
    QCOMPARE(fixture.status(), withCounters(ExchangeTexts::success(), data));
    // The helper and the literal agree: after one successful read the counters are 1, 0 and 0.
    QCOMPARE(fixture.status(), ExchangeTexts::success() + QStringLiteral("         1 / 0 / 0"));
    QVERIFY(fixture.boxes.isEmpty());

    // And so does a time-out's, shown before its box.
    fixture.simulator.setSilent(true);
    QString statusAtBox;
    // Recording the status as the box comes up shows the time-out's text was on the line before
    // the box.
    fixture.answers << [&](QWidget *window) {
        statusAtBox = fixture.status();
        qobject_cast<QDialog *>(window)->accept();
    };
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.boxes, QStringList{box(ExchangeTexts::noReply())});
    QCOMPARE(data.RequestCount, 2);
    // Compared with the live counters, whatever the time-out counter has reached.
    QCOMPARE(statusAtBox, withCounters(ExchangeTexts::noReply(), data));
    QCOMPARE(fixture.status(), withCounters(ExchangeTexts::noReply(), data));
}

void MainWindowTest::statusTextLivesFiveSecondsAfterTheLastCall()
{
    WindowFixture fixture;
    // The first text would expire 5 s after this call; the second call at 4 s must restart its
    // life.
    fixture.window->ShowStatus(QStringLiteral("Первый"));
    QTest::qWait(4000);
    QCOMPARE(fixture.status(), QStringLiteral("Первый"));
    fixture.window->ShowStatus(QStringLiteral("Второй"));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    QTest::qWait(3000);
    QCOMPARE(fixture.status(), QStringLiteral("Второй"));
    // Polls for up to 8 s until the line empties, then measures how long the second text lived.
    while (!fixture.status().isEmpty() && sinceSecond.elapsed() < 8000)
        QTest::qWait(20);
    QVERIFY(fixture.status().isEmpty());
    // The full 5 seconds (the clock started just after the call).
    QVERIFY2(sinceSecond.elapsed() >= 4950, qPrintable(QString::number(sinceSecond.elapsed())));

    // The empty text clears the line at once.
    fixture.window->ShowStatus(QStringLiteral("Третий"));
    // An empty text clears the line without waiting.
    fixture.window->ShowStatus(QString());
    QVERIFY(fixture.status().isEmpty());
}

void MainWindowTest::updateStatusIsMirroredEverySecondAndOutlivesTheStatusLife()
{
    // The page answers only after 6.5 s, so the check stays in progress longer than a status text
    // lives.
    constexpr int kPageDelayMs = 6500;
    LocalHttpServer server;
    server.setRoute(kPagePath, kSameVersionPage, kPageDelayMs);
    // Started before the fixture, so the elapsed time counts from the start of the window and its
    // check.
    QElapsedTimer sinceStart;
    sinceStart.start();
    WindowFixture fixture(1, updateConfig(server.webHost(), true));
    // The check's text must show within 1.5 s of start-up.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.status(), kChecking, 1500);
    fixture.window->ShowStatus(QStringLiteral("Другое"));
    QCOMPARE(fixture.status(), QStringLiteral("Другое"));
    // Another text replaces it, and the mirror puts the check's text back within about a second.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.status(), kChecking, 1200);
    // Longer than a status text lives: the mirror keeps it up.
    while (sinceStart.elapsed() < 5600)
        QTest::qWait(50);
    QCOMPARE(fixture.status(), kChecking);
    // The same version on the page: the check ends quietly and the line clears.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.window->updateService().UpdateStatusText().isEmpty(),
                             kPageDelayMs + 5000);
    // The line clears within the 5 s life of the last mirrored text once the check has ended.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.status().isEmpty(), 6000);
    QCOMPARE(server.requests(), QStringList{kPagePath});
    QVERIFY(fixture.boxes.isEmpty());
}

void MainWindowTest::hintsAppearAfter200msAndHideAfter5000ms()
{
    WindowFixture fixture;
    auto *button = fixture.find<QWidget>("BitBtn21");
    // The 200 ms delay holds for the button's own style and the application's style alike.
    QCOMPARE(button->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, button), 200);
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);
    // Hints show only for an active window, so the test waits for it.
    QTRY_VERIFY(fixture.window->isActiveWindow());
    QVERIFY(!QToolTip::isVisible());

    // The pointer comes to rest on the button: its hint shows after 200 ms (Qt's own is 700).
    QElapsedTimer clock;
    // The pointer moves onto the button's centre; the clock starts right after the move.
    QTest::mouseMove(button, button->rect().center());
    clock.start();
    while (!QToolTip::isVisible() && clock.elapsed() < 3000)
        QTest::qWait(10);
    const qint64 shownAfter = clock.elapsed();
    QVERIFY2(QToolTip::isVisible(), "no hint came up");
    // 150 to 650 ms accepts 200 ms with slack, and still rejects Qt's default of 700 ms.
    QVERIFY2(shownAfter >= 150 && shownAfter < 650, qPrintable(QString::number(shownAfter)));
    QCOMPARE(QToolTip::text(), button->toolTip());

    // It is hidden again 5000 ms later (Qt's own would keep this one for over 12 s).
    clock.restart();
    while (QToolTip::isVisible() && clock.elapsed() < 9000)
        QTest::qWait(20);
    const qint64 hiddenAfter = clock.elapsed();
    QVERIFY(!QToolTip::isVisible());
    // 4500 to 6500 ms accepts 5000 ms with slack, well below the longer default life.
    QVERIFY2(hiddenAfter >= 4500 && hiddenAfter < 6500, qPrintable(QString::number(hiddenAfter)));
}

void MainWindowTest::pageButtonsSwitchPagesAndParametersStopsPolling()
{
    WindowFixture fixture;
    const ExchangeData &data = fixture.window->exchangeData();
    auto *pages = fixture.find<QTabWidget>("PageControl1");
    auto *readings = fixture.find<QWidget>("TabPok");
    auto *parameters = fixture.find<QWidget>("TabPar");
    QCOMPARE(fixture.find<QAbstractButton>("ToolButton1")->text(), QStringLiteral("Показания"));
    QCOMPARE(fixture.find<QAbstractButton>("ToolButton2")->text(), QStringLiteral("Параметры"));
    QCOMPARE(pages->currentWidget(), parameters);

    // "Показания" only shows the page.
    fixture.click("ToolButton1");
    QCOMPARE(pages->currentWidget(), readings);
    // Half a second on the readings page sends nothing: showing the page does not start polling.
    QTest::qWait(500);
    QVERIFY(fixture.simulator.receivedFrames().isEmpty());

    // Replies 100 ms late keep a reply outstanding for much of each poll, which the switch below
    // must meet.
    Faults slowReplies;
    slowReplies.delayMs = 100;
    fixture.simulator.setFaults(slowReplies);
    // CheckBox1 picks what is polled; Edit1 sets a 50 ms pause between polls.
    readings->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    fixture.find<QLineEdit>("Edit1")->setText(QStringLiteral("50"));
    readings->findChild<QAbstractButton *>(QStringLiteral("BitBtn1"))->click();
    QTRY_COMPARE(data.exchangeState, ExchangeState::Polling);
    QTRY_VERIFY(fixture.simulator.receivedCount() >= 5);

    // "Параметры" stops polling at once and leaves the state alone, also while a poll's reply is
    // still on its way (it is decoded, but arms no next poll).
    QTRY_VERIFY(data.AwaitingReply);
    fixture.click("ToolButton2");
    QCOMPARE(pages->currentWidget(), parameters);
    // The state stays Polling although no further frames go out: the stop leaves the state alone.
    QCOMPARE(data.exchangeState, ExchangeState::Polling);
    const qint64 sent = fixture.simulator.receivedCount();
    QTest::qWait(1000);
    // No frame in a full second after the switch.
    QCOMPARE(fixture.simulator.receivedCount(), sent);

    // Back to "Показания": polling does not start again.
    fixture.click("ToolButton1");
    QCOMPARE(pages->currentWidget(), readings);
    QTest::qWait(1000);
    QCOMPARE(fixture.simulator.receivedCount(), sent);

    // "Чтение показаний" does.
    readings->findChild<QAbstractButton *>(QStringLiteral("BitBtn1"))->click();
    QTRY_COMPARE(data.exchangeState, ExchangeState::Polling);
    QTRY_VERIFY(fixture.simulator.receivedCount() >= sent + 5);
    QVERIFY(fixture.boxes.isEmpty());
}

void MainWindowTest::settingsButtonStopsPollingAndShowsTheFilledDialog()
{
    // Baud=6 and prot=1; the dialog below must show those indexes.
    WindowFixture fixture(1, "[form]\nleft=40\ntop=30\n[Port]\nPort=%PORT%\nBaud=6\nprot=1\n"
                             "[Update]\nUpdate=0\n");
    const ExchangeData &data = fixture.window->exchangeData();
    auto *pages = fixture.find<QTabWidget>("PageControl1");
    auto *readings = fixture.find<QWidget>("TabPok");
    QCOMPARE(fixture.find<QAbstractButton>("ToolButton3")->text(), QStringLiteral("Настройка"));
    fixture.click("ToolButton1");
    Faults slowReplies;
    slowReplies.delayMs = 100;
    fixture.simulator.setFaults(slowReplies);
    readings->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->setChecked(true);
    fixture.find<QLineEdit>("Edit1")->setText(QStringLiteral("50"));
    readings->findChild<QAbstractButton *>(QStringLiteral("BitBtn1"))->click();
    QTRY_VERIFY(fixture.simulator.receivedCount() >= 5);
    // Polling with a request outstanding, as in the page-button test.
    QTRY_VERIFY(data.exchangeState == ExchangeState::Polling && data.AwaitingReply);

    qint64 sentWhileShown = -1;
    DialogSeen seen;
    // The answer counts the frames sent during 600 ms while the dialog is up, then cancels it.
    fixture.answers << [&](QWidget *window) {
        const qint64 before = fixture.simulator.receivedCount();
        QTest::qWait(600);
        sentWhileShown = fixture.simulator.receivedCount() - before;
        fillSettings(&seen, {}, {}, {}, "Button2")(window);
    };
    fixture.click("ToolButton3");
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
    // No frame was sent while the dialog was up: opening it stopped polling.
    QCOMPARE(sentWhileShown, 0);
    QCOMPARE(seen.port, fixture.simulator.portPath());
    QCOMPARE(seen.speed, 6);
    QCOMPARE(seen.protocol, 1);
    QStringList systemPorts;
    // The system's port names, in the order the system lists them, followed by the network port
    // entry.
    for (const PortEntry &entry : systemPortEntries())
        systemPorts << entry.name;
    // A serial server is offered after the system's ports.
    QCOMPARE(seen.ports, systemPorts << WindowTexts::networkPortEntry());
    // The dialog stands at the main window's position plus (170, 100).
    QCOMPARE(seen.position, fixture.window->pos() + QPoint(170, 100));

    // The page stays, polling is not resumed.
    QCOMPARE(pages->currentWidget(), readings);
    const qint64 sent = fixture.simulator.receivedCount();
    QTest::qWait(800);
    QCOMPARE(fixture.simulator.receivedCount(), sent);
    // Cancel neither resumes polling nor changes the state.
    QCOMPARE(data.exchangeState, ExchangeState::Polling);

    // The dialog follows the main window.
    fixture.window->move(100, 80);
    QTRY_COMPARE(fixture.window->pos(), QPoint(100, 80));
    fixture.answers << fillSettings(&seen, {}, {}, {}, "Button2");
    fixture.click("ToolButton3");
    QCOMPARE(seen.position, QPoint(270, 180));
}

void MainWindowTest::helpButtonAndF1OpenTheManual_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("heading");

    // The button row checks the Russian manual, the F1 row the English one.
    QTest::newRow("button, Russian")
        << false << Language::Russian << QStringLiteral("Pultimo-485: руководство оператора");
    QTest::newRow("F1, English") << true << Language::English
                                 << QStringLiteral("Pultimo-485: operator's manual");
}

void MainWindowTest::helpButtonAndF1OpenTheManual()
{
    QFETCH(bool, byKey);
    QFETCH(Language, language);
    QFETCH(QString, heading);
    // The window is created but not started, so its language can be set before the first showing.
    WindowFixture fixture(0, {}, false);
    fixture.create();
    fixture.window->setLanguage(language);
    fixture.window->show();
    // A title means the start-up has run.
    QTRY_VERIFY(!fixture.window->windowTitle().isEmpty());
    auto *pages = fixture.find<QTabWidget>("PageControl1");
    QWidget *page = pages->currentWidget();
    QCOMPARE(fixture.find<QAbstractButton>("ToolButton4")->text(), QStringLiteral("Помощь"));
    // F1 goes to the active window, so the window is activated and awaited before the key is sent.
    if (byKey) {
        QApplication::setActiveWindow(fixture.window.get());
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        QTest::keyClick(fixture.window.get(), Qt::Key_F1);
    } else {
        fixture.click("ToolButton4");
    }

    // Finds the manual among the top-level windows, visible or not, so the check below can wait
    // for it to show.
    auto *manual = qobject_cast<ManualWindow *>([] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<ManualWindow *>(widget))
                return widget;
        return static_cast<QWidget *>(nullptr);
    }());
    QVERIFY(manual);
    QTRY_VERIFY(manual->isVisible());
    QTextDocument *text = manual->browser().document();
    // The document's title is the heading in the chosen language.
    QCOMPARE(text->metaInformation(QTextDocument::DocumentTitle), heading);
    // Every section is there, and every picture of the window comes with it.
    for (const char *section : {"start", "discovery", "parameters", "readings", "profiles",
                                "monitor", "listen", "log", "network", "trouble"})
        QVERIFY2(text->toHtml().contains(QStringLiteral("name=\"%1\"").arg(section)), section);
    int pictures = 0;
    // Every image fragment of every block is counted and checked.
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextImageFormat image = part.fragment().charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            ++pictures;
            // The image name is resolved against the browser's source; its path with ':' in front
            // is a Qt resource name that QImage loads.
            const QUrl url = manual->browser().source().resolved(QUrl(image.name()));
            const QImage picture(QLatin1Char(':') + url.path());
            // A picture that does not load fails with its URL.
            QVERIFY2(!picture.isNull(), qPrintable(url.toString()));
            // At its own size: drawn smaller, the texts in it could not be read.
            QVERIFY2(!image.hasProperty(QTextFormat::ImageWidth) ||
                         qRound(image.width()) == picture.width(),
                     qPrintable(url.toString()));
        }
    }
    // The manual holds four pictures.
    QCOMPARE(pictures, 4);
    // Nothing else happens: no page change, no box, nothing on the line.
    QCOMPARE(pages->currentWidget(), page);
    QVERIFY(fixture.boxes.isEmpty());
    QVERIFY(fixture.simulator.receivedFrames().isEmpty());
    // Esc closes it.
    QApplication::setActiveWindow(manual);
    QTest::keyClick(manual, Qt::Key_Escape);
    QTRY_VERIFY(!manual->isVisible());
}

void MainWindowTest::manualLinksStandOutOnLightAndDarkPalettes_data()
{
    QTest::addColumn<QColor>("background");
    QTest::newRow("light") << QColor(Qt::white);
    // A dark base colour for the dark row.
    QTest::newRow("dark") << QColor(35, 38, 41);
}

void MainWindowTest::manualLinksStandOutOnLightAndDarkPalettes()
{
    QFETCH(QColor, background);
    // The manual is built under a palette whose Base is the row's colour, and the application
    // palette is restored at once, so the link colours checked are the ones chosen at
    // construction.
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Base, background);
    QApplication::setPalette(palette);
    ManualWindow manual(Language::Russian);
    QApplication::setPalette(before);
    // The contents' first link.
    QTextCharFormat link;
    // Both loops stop once a fragment with an anchor format is found, so `link` holds the first
    // link of the contents.
    for (QTextBlock block = manual.browser().document()->begin();
         block.isValid() && !link.isAnchor(); block = block.next())
        for (auto part = block.begin(); !part.atEnd() && !link.isAnchor(); ++part)
            link = part.fragment().charFormat();
    QVERIFY(link.isAnchor());
    // Lightness runs from 0 to 255; the link must differ from the background by at least 100 of
    // it.
    constexpr int kReadable = 100;
    const QColor colour = link.foreground().color();
    QVERIFY2(std::abs(colour.lightness() - background.lightness()) >= kReadable,
             qPrintable(colour.name()));
}

void MainWindowTest::windowAndToolButtonsShowTheirPictures()
{
    WindowFixture fixture;
    // The window's icon yields a pixmap at 32 pixels.
    QVERIFY(!fixture.window->windowIcon().pixmap(32).isNull());
    for (const char *name : {"BitBtn21", "BitBtn22", "BitBtn24", "ToolButton1", "ToolButton2",
                             "ToolButton3", "ToolButton4"}) {
        const auto *button = fixture.find<QToolButton>(name);
        // Each tool button's icon yields a pixmap at the button's icon size.
        QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(), name);
    }
}

void MainWindowTest::closeNeverHangs_data()
{
    QTest::addColumn<QString>("situation");
    // Each row is a state of the exchange or of the update check at the moment of the close.
    for (const char *situation :
         {"idle", "polling", "reply outstanding", "reply being handed over", "update under way"})
        QTest::newRow(situation) << QString::fromLatin1(situation);
}

void MainWindowTest::closeNeverHangs()
{
    QFETCH(QString, situation);
    LocalHttpServer server;
    // A page that takes far longer than a close may.
    server.setRoute(kPagePath, "<p>Pultimo-485 4.15</p>", 60000);
    // Only the update row switches the check on; the others write Update=0.
    const bool update = situation == QLatin1String("update under way");
    WindowFixture fixture(1, updateConfig(server.webHost(), update));
    const ExchangeData &data = fixture.window->exchangeData();

    if (situation == QLatin1String("polling")) {
        fixture.click("ToolButton1");
        // Polling with a 1 ms pause, and the close waits until at least ten frames have gone out.
        fixture.find<QWidget>("TabPok")->findChild<QCheckBox *>("CheckBox1")->setChecked(true);
        fixture.find<QLineEdit>("Edit1")->setText(QStringLiteral("1"));
        fixture.find<QWidget>("TabPok")->findChild<QAbstractButton *>("BitBtn1")->click();
        QTRY_VERIFY(fixture.simulator.receivedCount() >= 10);
    } else if (situation == QLatin1String("reply outstanding")) {
        fixture.simulator.setSilent(true);
        fixture.click("BitBtn9");
        // The request is out as soon as the click returns, so a reply is awaited.
        QVERIFY(data.AwaitingReply);
        // The silent device has the request: what it receives later was sent after the close.
        QTRY_COMPARE(fixture.simulator.receivedFrames().size(), 1);
    } else if (situation == QLatin1String("reply being handed over")) {
        fixture.click("BitBtn9");
        // The whole reply is in: the worker is woken and hands it to the main thread.
        QTRY_VERIFY_WITH_TIMEOUT(!data.AwaitingReply, 1000);
    } else if (update) {
        // The check has made its request and now waits on the slow page.
        QTRY_COMPARE(server.requests(), QStringList{kPagePath});
    }

    QElapsedTimer clock;
    clock.start();
    fixture.window->close();
    // The close returns within 2 s in every row, leaves the exchange idle and has written the
    // [Port] section.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(data.exchangeState, ExchangeState::Idle);
    QVERIFY(fixture.configText().contains("[Port]"));
    // Nothing more goes out and no time-out is reported afterwards.
    const qint64 sent = fixture.simulator.receivedCount();
    QTest::qWait(600);
    QCOMPARE(fixture.simulator.receivedCount(), sent);
    QVERIFY2(fixture.boxes.isEmpty(), qPrintable(fixture.boxes.join(" | ")));
    clock.restart();
    // Destroying the window also finishes within 2 s.
    fixture.window.reset();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void MainWindowTest::lostPortWhilePollingGivesExactlyOneBox()
{
    WindowFixture fixture;
    fixture.click("ToolButton1");
    fixture.find<QCheckBox>("CheckBox1")->setChecked(true);
    // Polling every 20 ms, so many polls would fall within the half second that a box stays up.
    fixture.find<QLineEdit>("Edit1")->setText(QStringLiteral("20"));
    fixture.click("BitBtn1");
    QTRY_COMPARE(fixture.window->exchangeData().exchangeState, ExchangeState::Polling);

    // The operator reads the box for half a second: polling must not go on meanwhile. The
    // responder sees an open box again and again; each box counts once.
    QSet<QWidget *> seen;
    QStringList texts;
    const ModalResponder::Answer read = [&seen, &texts](QWidget *box) {
        if (seen.contains(box))
            return;
        seen.insert(box);
        texts << qobject_cast<QMessageBox *>(box)->text();
        // The box is closed 500 ms later; the box is the timer's context, so the timer is dropped
        // if the box is gone first.
        QTimer::singleShot(500, box, [box] { qobject_cast<QDialog *>(box)->reject(); });
    };
    // A thousand copies, so the responder never runs out of answers however often it meets the
    // box.
    fixture.answers = QList<ModalResponder::Answer>(1000, read);
    // Closing the simulator makes the next read from the port fail.
    fixture.simulator.close();
    QTRY_VERIFY(!texts.isEmpty());
    // Waits longer than a box stays up, so a second box would have time to come.
    QTest::qWait(1500);
    // Exactly one box, with box()'s trailing blank, and polling has stopped.
    QCOMPARE(texts, QStringList{PortTexts::readFailed() + u' '});
    QCOMPARE(fixture.window->exchangeData().exchangeState, ExchangeState::Idle);
}

void MainWindowTest::tabGoesFromTheToolBarIntoThePage()
{
    WindowFixture fixture;
    auto *help = fixture.find<QWidget>("ToolButton4");
    fixture.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    help->setFocus();
    QTRY_VERIFY(help->hasFocus());
    auto *page = fixture.find<QWidget>("TabPar");
    // A keyboard-only operator reaches the page's fields from the tool bar.
    for (int press = 0; press < 20 && !page->isAncestorOf(QApplication::focusWidget()); ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
}

void MainWindowTest::configurationRoundTripKeepsUnknownKeys()
{
    // A comment line, an unknown Custom key inside [Port] and a whole unknown section, all of
    // which must come back unchanged.
    const QByteArray original = "; kept as it is\n"
                                "[form]\nleft=40\ntop=30\n"
                                "[Port]\nPort=%PORT%\nCustom=abc\nBaud=5\nPause=750\nprot=0\nSP=0\n"
                                "[Extra]\nfoo=bar\n"
                                "[Update]\nUpdate=0\n";
    WindowFixture fixture(0, original);
    QCOMPARE(fixture.window->windowTitle(), title("Korsalin", "38400"));
    QCOMPARE(fixture.find<QLineEdit>("Edit1")->text(), QStringLiteral("750"));
    QCOMPARE(fixture.window->pos(), QPoint(40, 30));

    // Unchanged values come back as they were.
    fixture.close();
    QByteArray text = fixture.configText();
    const QByteArray port = fixture.simulator.portPath().toUtf8();
    QByteArray expected = original;
    expected.replace("%PORT%", port);
    // startsWith, since the update hosts may be written after the known keys.
    QVERIFY2(text.startsWith(expected), text.constData());

    // Changed ones are written in place.
    fixture.simulator.setProtocol(1);
    fixture.start();
    fixture.find<QLineEdit>("Edit1")->setText(QStringLiteral("1200"));
    fixture.window->move(60, 70);
    QTRY_COMPARE(fixture.window->pos(), QPoint(60, 70));
    // 115200 is stored as Baud=7 and "MB" as prot=1, as the expected text shows.
    fixture.answers << fillSettings(nullptr, {}, QStringLiteral("115200"), QStringLiteral("MB"),
                                    "Button1");
    fixture.click("ToolButton3");
    QCOMPARE(fixture.window->windowTitle(), title("ModBus RTU", "115200"));
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());
    fixture.close();
    text = fixture.configText();
    expected = "; kept as it is\n"
               "[form]\nleft=60\ntop=70\n"
               "[Port]\nPort=" +
               port +
               "\nCustom=abc\nBaud=7\nPause=1200\nprot=1\nSP=0\n"
               "[Extra]\nfoo=bar\n"
               "[Update]\nUpdate=0\n";
    QVERIFY2(text.startsWith(expected), text.constData());
    // Behind the known keys only the update hosts and key follow.
    for (const QByteArray &line : text.mid(expected.size()).split('\n')) {
        if (!line.isEmpty())
            QVERIFY2(line.startsWith("VendorHost=") || line.startsWith("VendorWebHost=") ||
                         line.startsWith("PublicKey="),
                     line.constData());
    }

    // And a new run starts from them.
    fixture.start();
    QCOMPARE(fixture.window->windowTitle(), title("ModBus RTU", "115200"));
    QCOMPARE(fixture.find<QLineEdit>("Edit1")->text(), QStringLiteral("1200"));
    QCOMPARE(fixture.window->pos(), QPoint(60, 70));
    QCOMPARE(fixture.window->findChild<SerialPort *>("ComPort")->baudRate(), 115200);
    // The boxes hold only the settings dialog, although the window has been started three times.
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
}

void MainWindowTest::valuesThatDoNotParseGiveTheDefaults()
{
    ConnectionCounter vendor;
    // Every value fails to parse as a number, including Update=no.
    WindowFixture fixture(1, "[form]\nleft=abc\ntop=\n[Port]\nPort=%PORT%\nBaud=fast\n"
                             "Pause=half\nprot=MB\nSP=yes\n[Update]\nUpdate=no\n"
                             "VendorHost=127.0.0.1\nVendorWebHost=" +
                                 vendor.webHost().toUtf8() + "\n");
    // Defaults in force: ModBus at 9600, pause 500, window at (0, 0).
    QCOMPARE(fixture.window->windowTitle(), title("ModBus RTU", "9600"));
    QCOMPARE(fixture.find<QLineEdit>("Edit1")->text(), QStringLiteral("500"));
    QCOMPARE(fixture.window->pos(), QPoint(0, 0));
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());
    // "Update" counts as on: the check starts and reaches for the vendor.
    QTRY_VERIFY(vendor.connections > 0);
    fixture.close();
    const QStringList lines = storedLines(fixture.configText());
    // The defaults are written back at close: left and top 0, Baud 3, Pause 500, prot 1, SP 1,
    // Update 1.
    for (const char *line :
         {"left=0", "top=0", "Baud=3", "Pause=500", "prot=1", "SP=1", "Update=1"})
        QVERIFY2(lines.contains(QLatin1String(line)), qPrintable(lines.join(' ')));
}

void MainWindowTest::pauseThatIsNoIntegerAtCloseKeepsTheValueReadAtStart_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("saved");

    // Only a whole number that fits an int, with blanks around it allowed, is saved; 0 counts; any
    // other text keeps the 750 read at start.
    QTest::newRow("letters") << QStringLiteral("abc") << 750;
    QTest::newRow("empty") << QString() << 750;
    QTest::newRow("fraction") << QStringLiteral("12.5") << 750;
    QTest::newRow("digits and a letter") << QStringLiteral("500e") << 750;
    QTest::newRow("too large") << QStringLiteral("99999999999") << 750;
    QTest::newRow("integer") << QStringLiteral("1200") << 1200;
    QTest::newRow("integer with blanks") << QStringLiteral(" 900 ") << 900;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
}

void MainWindowTest::pauseThatIsNoIntegerAtCloseKeepsTheValueReadAtStart()
{
    QFETCH(QString, typed);
    QFETCH(int, saved);
    // The file holds Pause=750, which every rejected row must write back.
    WindowFixture fixture(0, "[Port]\nPort=%PORT%\nPause=750\nprot=0\n[Update]\nUpdate=0\n");
    fixture.find<QLineEdit>("Edit1")->setText(typed);
    fixture.close();
    QVERIFY2(fixture.configText().contains("\nPause=" + QByteArray::number(saved) + "\n"),
             fixture.configText().constData());
    QVERIFY(fixture.boxes.isEmpty());
}

void MainWindowTest::closeBeforeTheFirstShowKeepsThePauseReadAtStart()
{
    WindowFixture fixture(0, "[Port]\nPort=%PORT%\nPause=750\nprot=0\n[Update]\nUpdate=0\n", false);
    fixture.create();
    // Closed before any showing: the field still shows its designed 100, yet the 750 read at start
    // is written back.
    fixture.close();
    QVERIFY2(fixture.configText().contains("\nPause=750\n"), fixture.configText().constData());
    QVERIFY(fixture.boxes.isEmpty());
}

void MainWindowTest::settingsOkWithoutASelectedEntryKeepsThePreviousValue_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("prot");

    // The file starts with Baud=5 (38400) and prot=0.
    QTest::newRow("unlisted speed") << QStringLiteral("12345") << QString() << 5 << 0;
    QTest::newRow("both emptied") << QStringLiteral("") << QStringLiteral("") << 5 << 0;
    QTest::newRow("unlisted protocol") << QString() << QStringLiteral("RTU") << 5 << 0;
    QTest::newRow("both unlisted") << QStringLiteral("fast") << QStringLiteral("ks") << 5 << 0;
    QTest::newRow("listed speed, unlisted protocol")
        << QStringLiteral("19200") << QStringLiteral("XY") << 4 << 0;
    QTest::newRow("unlisted speed, listed protocol")
        << QStringLiteral("9601") << QStringLiteral("MB") << 5 << 1;
}

void MainWindowTest::settingsOkWithoutASelectedEntryKeepsThePreviousValue()
{
    QFETCH(QString, speed);
    QFETCH(QString, protocol);
    QFETCH(int, baud);
    QFETCH(int, prot);
    WindowFixture fixture(0, "[Port]\nPort=%PORT%\nBaud=5\nprot=0\n[Update]\nUpdate=0\n");
    // An empty text stands for a list whose text the operator deleted.
    const auto answer = [speed, protocol](QWidget *window) {
        // A non-null empty text stands for a cleared field, as opposed to a null one, which leaves
        // the list alone; fillSettings skips empty texts, so the clearing is done here first.
        if (speed.isEmpty() && !speed.isNull())
            window->findChild<QComboBox *>("ComboBox2")->setEditText(QString());
        if (protocol.isEmpty() && !protocol.isNull())
            window->findChild<QComboBox *>("ComboBox3")->setEditText(QString());
        fillSettings(nullptr, {}, speed, protocol, "Button1")(window);
    };
    fixture.answers << answer;
    fixture.click("ToolButton3");
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
    // kLineSpeeds maps a Baud index to its speed, for example 5 to 38400.
    const QString speedText = QString::number(kLineSpeeds[baud]);
    QCOMPARE(fixture.window->windowTitle(), title(prot ? "ModBus RTU" : "Korsalin", speedText));
    QCOMPARE(fixture.window->exchangeData().ProtocolMode, uint8_t(prot));
    auto *port = fixture.window->findChild<SerialPort *>("ComPort");
    // The port was reopened with the values in force.
    QVERIFY(port->isOpen());
    QCOMPARE(port->baudRate(), kLineSpeeds[baud]);

    // The next opening shows the values in force, not what was typed.
    DialogSeen seen;
    fixture.answers << fillSettings(&seen, {}, {}, {}, "Button2");
    fixture.click("ToolButton3");
    QCOMPARE(seen.speed, baud);
    QCOMPARE(seen.protocol, prot);

    fixture.close();
    const QByteArray text = fixture.configText();
    QVERIFY2(text.contains("\nBaud=" + QByteArray::number(baud) + "\n"), text.constData());
    QVERIFY2(text.contains("\nprot=" + QByteArray::number(prot) + "\n"), text.constData());
}

void MainWindowTest::settingsOkUntouchedReopensTheSamePort()
{
    // An empty config: the defaults apply, ModBus at 9600.
    WindowFixture fixture(1, {});
    auto *port = fixture.window->findChild<SerialPort *>("ComPort");
    QVERIFY(port->isOpen());
    fixture.answers << fillSettings(nullptr, {}, {}, {}, "Button1");
    fixture.click("ToolButton3");
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
    QVERIFY(port->isOpen());
    QCOMPARE(port->port(), fixture.simulator.portPath());
    QCOMPARE(fixture.window->windowTitle(), title("ModBus RTU", "9600"));
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());
}

void MainWindowTest::settingsOkWithAPortThatFailsKeepsTheDialogOpen()
{
    WindowFixture fixture(0, {});
    const QString missing = fixture.folder.filePath(QStringLiteral("ttyMissing"));
    auto *port = fixture.window->findChild<SerialPort *>("ComPort");
    // The dialog's first answer names a missing port with 57600 and ModBus, the second accepts the
    // port's box, the third records the reopened dialog and cancels it.
    fixture.answers << fillSettings(nullptr, missing, QStringLiteral("57600"), QStringLiteral("MB"),
                                    "Button1");
    fixture.answers << ModalResponder::accept(); // the port's box
    DialogSeen stillOpen;
    fixture.answers << fillSettings(&stillOpen, {}, {}, {}, "Button2");
    fixture.click("ToolButton3");

    // The dialog came up again after the port's box: a choice whose port fails does not close it.
    QCOMPARE(portBoxHeads(fixture.boxes),
             QStringList({QStringLiteral("TSettingForm"), portBox(PortTexts::notFound(), missing),
                          QStringLiteral("TSettingForm")}));
    QCOMPARE(stillOpen.port, missing);
    // The values taken stay in force; the port stays closed.
    QVERIFY(!port->isOpen());
    // The speed and protocol taken stay in force after the cancel, with the port named but closed.
    QCOMPARE(port->port(), missing);
    QCOMPARE(port->baudRate(), 57600);
    QCOMPARE(fixture.window->windowTitle(), title("ModBus RTU", "57600"));
    fixture.close();
    const QByteArray text = fixture.configText();
    // Baud=6 is 57600; Pause=500 is the default, as the file was empty.
    for (const QByteArray line : {"\nBaud=6\n", "\nPause=500\n", "\nprot=1\n"})
        QVERIFY2(text.contains(line), text.constData());
    // A typed name is not kept.
    QVERIFY2(text.contains("\nPort=" + fixture.simulator.portPath().toUtf8() + "\n"),
             text.constData());
}

void MainWindowTest::settingsCancelChangesNothing()
{
    WindowFixture fixture(0, {});
    auto *port = fixture.window->findChild<SerialPort *>("ComPort");
    const QString caption = fixture.window->windowTitle();
    // Every field is changed, then Cancel is pressed.
    fixture.answers << fillSettings(nullptr, QStringLiteral("ttyOther"), QStringLiteral("1200"),
                                    QStringLiteral("MB"), "Button2");
    fixture.click("ToolButton3");
    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("TSettingForm")});
    QCOMPARE(fixture.window->windowTitle(), caption);
    QCOMPARE(fixture.window->exchangeData().ProtocolMode, uint8_t(0));
    QVERIFY(port->isOpen());
    QCOMPARE(port->port(), fixture.simulator.portPath());
    QCOMPARE(port->baudRate(), 9600);
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());

    // The next opening shows the values in force again.
    DialogSeen seen;
    fixture.answers << fillSettings(&seen, {}, {}, {}, "Button2");
    fixture.click("ToolButton3");
    QCOMPARE(seen.port, fixture.simulator.portPath());
    // Speed index 3 is 9600, the default in force.
    QCOMPARE(seen.speed, 3);
    QCOMPARE(seen.protocol, 0);
}

void MainWindowTest::settingsConfirmedAreOnDiskAtOnceThePlaceAtTheClose_data()
{
    QTest::addColumn<bool>("portOpens");

    QTest::newRow("port opens") << true;
    QTest::newRow("port fails") << false;
}

void MainWindowTest::settingsConfirmedAreOnDiskAtOnceThePlaceAtTheClose()
{
    QFETCH(bool, portOpens);
    WindowFixture fixture(0, "[form]\nleft=40\ntop=30\n"
                             "[Port]\nPort=%PORT%\nBaud=3\nPause=750\nprot=0\n"
                             "[Update]\nUpdate=0\n");
    // An empty port leaves the simulator's port; the failing row types a path that does not exist.
    const QString port =
        portOpens ? QString() : fixture.folder.filePath(QStringLiteral("ttyMissing"));
    fixture.find<QLineEdit>("Edit1")->setText(QStringLiteral("1200"));
    fixture.window->move(60, 70);
    QTRY_COMPARE(fixture.window->pos(), QPoint(60, 70));
    fixture.answers << fillSettings(nullptr, port, QStringLiteral("57600"), QStringLiteral("MB"),
                                    "Button1");
    // The failing port brings its box and the dialog again; the box is accepted and the dialog
    // cancelled.
    if (!portOpens) {
        fixture.answers << ModalResponder::accept(); // the port's box
        fixture.answers << fillSettings(nullptr, {}, {}, {}, "Button2");
    }
    fixture.click("ToolButton3");

    // Written before any close, and only the line: the rest waits for the close.
    const QByteArray simulatorPort = fixture.simulator.portPath().toUtf8();
    // Straight after OK the file holds the new port section only; the pause typed and the window's
    // move are still the values from the file, and even a failing port keeps the simulator's name.
    QCOMPARE(fixture.configText(), "[form]\nleft=40\ntop=30\n[Port]\nPort=" + simulatorPort +
                                       "\nBaud=6\nPause=750\nprot=1\n[Update]\nUpdate=0\n");
    fixture.close();
    const QByteArray text = fixture.configText();
    // The close then writes the window's place and the pause.
    for (const QByteArray line : {"\nleft=60\ntop=70\n", "\nBaud=6\nPause=1200\nprot=1\n"})
        QVERIFY2(text.contains(line), text.constData());
}

void MainWindowTest::settingsDialogPortListThatCannotBeReadRaisesNoBox()
{
    QWidget mainWindow;
    mainWindow.move(100, 50);
    int listings = 0;
    bool listFails = false;
    QList<SettingsChoice> applied;
    bool applyResult = true;
    // The dialog is built directly with two callbacks: one applies a choice and returns whether it
    // worked, the other lists ports and may throw PortError.
    TSettingForm dialog(
        &mainWindow,
        [&](const SettingsChoice &choice) {
            applied << choice;
            return applyResult;
        },
        [&] {
            ++listings;
            if (listFails)
                throw PortError(PortTexts::portListFailed());
            QList<PortEntry> ports(2);
            ports[0].name = QStringLiteral("ttyA");
            ports[1].name = QStringLiteral("ttyB");
            return ports;
        });
    // Placed at its parent's (100, 50) plus (170, 100).
    QCOMPARE(dialog.pos(), QPoint(270, 150));

    QStringList log;
    DialogSeen first;
    DialogSeen second;
    // The answer repaints the dialog five times before choosing ttyB and pressing OK, so a listing
    // done on paint would show in the count.
    const auto repaintAndRecord = [&](DialogSeen *seen) {
        return [&, seen](QWidget *window) {
            for (int i = 0; i < 5; ++i) {
                window->repaint();
                QTest::qWait(20);
            }
            fillSettings(seen, QStringLiteral("ttyB"), {}, {}, "Button1")(window);
        };
    };
    {
        const ModalResponder responder(log, {repaintAndRecord(&first)});
        dialog.showSettings(QStringLiteral("ttyTyped"), QStringLiteral("ttyTyped"), 7, 1, 370);
    }
    QCOMPARE(log, QStringList{QStringLiteral("TSettingForm")});
    // The listed ports, then the network entry; the shown text ttyTyped is not among them.
    QCOMPARE(first.ports, QStringList({"ttyA", "ttyB", WindowTexts::networkPortEntry()}));
    QCOMPARE(first.port, QStringLiteral("ttyTyped"));
    QCOMPARE(first.speed, 7);
    QCOMPARE(first.protocol, 1);
    QCOMPARE(first.position, QPoint(270, 150));
    // Read when shown, not on every paint.
    QCOMPARE(listings, 1);
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied[0].portText, QStringLiteral("ttyB"));
    // ttyB was chosen from the list, so the choice carries portListed along with the indexes
    // shown.
    QVERIFY(applied[0].portListed);
    QCOMPARE(applied[0].baudIndex, std::optional<int>(7));
    QCOMPARE(applied[0].protocol, std::optional<int>(1));

    // The list cannot be read: the old entries stay, and no box comes up, however often it
    // paints. A choice that cannot be applied keeps the dialog up.
    listFails = true;
    applyResult = false;
    mainWindow.move(10, 20);
    log.clear();
    // The first answer presses OK, which fails to apply and keeps the dialog up; the second
    // cancels it.
    const ModalResponder failing(log,
                                 {repaintAndRecord(&second), ModalResponder::click("Button2")});
    dialog.showSettings(QStringLiteral("ttyZ"), QStringLiteral("ttyZ"), 0, 0, 370);
    // Only the dialog, met twice; the failed listing raised no box.
    QCOMPARE(log, QStringList({QStringLiteral("TSettingForm"), QStringLiteral("TSettingForm")}));
    QCOMPARE(listings, 2);
    // The entries from the last successful listing are kept.
    QCOMPARE(second.ports, QStringList({"ttyA", "ttyB", WindowTexts::networkPortEntry()}));
    QCOMPARE(second.port, QStringLiteral("ttyZ"));
    // The parent moved to (10, 20), so the dialog opens at (180, 120).
    QCOMPARE(second.position, QPoint(180, 120));
    QCOMPARE(applied.size(), 2);
    // Two choices were applied; the dialog is hidden after Cancel.
    QVERIFY(dialog.isHidden());
}

void MainWindowTest::noUpdateCheckWhenItIsSwitchedOff()
{
    ConnectionCounter vendor;
    WindowFixture fixture(1, updateConfig(vendor.webHost(), false));
    QElapsedTimer clock;
    clock.start();
    // For 2.5 s the status line stays empty: no check text ever appears.
    while (clock.elapsed() < 2500) {
        QVERIFY(fixture.status().isEmpty());
        QTest::qWait(50);
    }
    QCOMPARE(vendor.connections, 0);
    QVERIFY(fixture.window->updateService().UpdateStatusText().isEmpty());
    QVERIFY(fixture.boxes.isEmpty());
    fixture.close();
    // The check stays off in the file.
    QVERIFY2(fixture.configText().contains("\nUpdate=0\n"), fixture.configText().constData());
}

void MainWindowTest::dontShowAgainDisablesDownloadAndIsSavedAsZero()
{
    LocalHttpServer server;
    server.setRoute(kPagePath, "<td>Pultimo-485 4.15 (сервисная программа)</td>");
    WindowFixture fixture(1, updateConfig(server.webHost(), true));
    bool downloadEnabledBefore = false;
    bool downloadEnabledTicked = true;
    bool downloadEnabledUnticked = false;
    // The first answer ticks, unticks and ticks again, leaving the box ticked and the window open.
    fixture.answers << [&](QWidget *window) {
        QVERIFY(window->inherits("TForm1"));
        auto *download = window->findChild<QAbstractButton *>(QStringLiteral("Button1"));
        auto *never = window->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        QCOMPARE(never->text(), QStringLiteral("Больше не показывать"));
        downloadEnabledBefore = download->isEnabled();
        never->click();
        downloadEnabledTicked = download->isEnabled();
        never->click();
        downloadEnabledUnticked = download->isEnabled();
        never->click();
    };
    // The window is met a second time and this answer closes it with Button2; boxes records both
    // meetings.
    fixture.answers << ModalResponder::click(QStringLiteral("Button2"));
    QTRY_COMPARE_WITH_TIMEOUT(
        fixture.boxes, QStringList({QStringLiteral("TForm1"), QStringLiteral("TForm1")}), 10000);
    QVERIFY(downloadEnabledBefore);
    // Ticking disables the download button and unticking enables it again.
    QVERIFY(!downloadEnabledTicked);
    QVERIFY(downloadEnabledUnticked);
    QVERIFY(fixture.window->updateService().DontShowAgain());
    QTRY_VERIFY(fixture.window->updateService().UpdateStatusText().isEmpty());
    QCOMPARE(server.requests(), QStringList{kPagePath});

    fixture.close();
    // The tick is saved as Update=0.
    QVERIFY2(fixture.configText().contains("\nUpdate=0\n"), fixture.configText().constData());

    // No later start checks.
    fixture.start();
    QTest::qWait(2000);
    QCOMPARE(server.requests(), QStringList{kPagePath});
    QVERIFY(fixture.status().isEmpty());
    fixture.close();
    QVERIFY2(fixture.configText().contains("\nUpdate=0\n"), fixture.configText().constData());
}

void MainWindowTest::cancelWithoutTheTickKeepsTheCheckOn()
{
    LocalHttpServer server;
    server.setRoute(kPagePath, "<td>Pultimo-485 4.15 (сервисная программа)</td>");
    WindowFixture fixture(1, updateConfig(server.webHost(), true));
    fixture.answers << ModalResponder::click(QStringLiteral("Button2"));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.boxes, QStringList{QStringLiteral("TForm1")}, 10000);
    // Closing without the tick leaves the check on, and Update=1 is written back.
    QVERIFY(!fixture.window->updateService().DontShowAgain());
    fixture.close();
    QVERIFY2(fixture.configText().contains("\nUpdate=1\n"), fixture.configText().constData());
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
