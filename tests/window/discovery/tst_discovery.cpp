/*
 * Drives the main window against a simulated device, or against a pseudo-terminal the test answers
 * by hand, to check device discovery, protocol switching between native and Modbus, address
 * checks, and every read and write command in both protocols. DiscoveryFixture extends
 * WindowFixture with the device's protocol and address, or with a config that points the window at
 * a given line. Tests click buttons by object name, then poll the status text, the recorded
 * message boxes (boxes) and the frames the simulator received, bounding waits by kSettleMs.
 * Closing the window writes the config, whose text is then checked for the protocol kept.
 */
#include "exchangetexts.h"
#include "framehex.h"
#include "linetooltexts.h"
#include "modbus.h"
#include "pseudoterminal.h"
#include "windowfixture.h"
#include "windowtexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QSlider>
#include <QTest>

using framehex::withCrc;

namespace {

// Two reply time-outs and their handling on a busy machine.
constexpr int kSettleMs = 5000;
// Default device address, also the address expected after discovery and after a switch.
constexpr uint16_t kDeviceAddress = 5;

// A nonzero protocol is Modbus and zero is native. This is the name looked for in the window
// title.
const QString &protocolName(uint8_t protocol)
{
    return protocol ? LineToolTexts::kModbusProtocol : LineToolTexts::kNativeProtocol;
}

QString box(const QString &text)
{
    // The error box shows its text followed by one blank.
    return text + QLatin1Char(' ');
}

// The first bytes of a request to `address`: two in the native protocol, one in Modbus.
QByteArray addressBytes(uint8_t protocol, uint16_t address)
{
    // The low byte comes first. For example, address 300 gives 0x2C (44) alone in Modbus, and
    // 0x2C, 0x01 in native.
    QByteArray bytes(1, char(address & 0xFF));
    if (!protocol)
        bytes.append(char(address >> 8));
    return bytes;
}

// The window in one protocol against the simulated device, which may speak the other one.
class DiscoveryFixture : public WindowFixture
{
public:
    // The window and device protocols may differ, so discovery has to find the device's protocol.
    DiscoveryFixture(uint8_t windowProtocol, uint8_t deviceProtocol,
                     uint16_t address = kDeviceAddress)
        : WindowFixture(windowProtocol)
    {
        simulator.setProtocol(deviceProtocol);
        simulator.setAddress(address);
    }

    // A window on a line that the test answers itself.
    DiscoveryFixture(uint8_t windowProtocol, const QString &portPath)
        : WindowFixture(windowProtocol, "[Port]\nPort=" + portPath.toUtf8() +
                                            "\nprot=" + QByteArray::number(windowProtocol) +
                                            "\n[Update]\nUpdate=0\n")
    {}

    // Exchange state of the window under test.
    const ExchangeData &data() const { return window->exchangeData(); }

    // Every status text shown until `last` shows, each change once.
    QStringList statusesUntil(const QString &last)
    {
        // Polls every 5 ms up to kSettleMs. Empty statuses are skipped and only consecutive
        // repeats are collapsed, so A, B, A yields three entries. If `last` never shows, the list
        // comes back without it and the comparison fails showing what was seen.
        QStringList seen;
        const QDeadlineTimer deadline(kSettleMs);
        while (!seen.contains(last) && !deadline.hasExpired()) {
            const QString now = status();
            if (!now.isEmpty() && (seen.isEmpty() || seen.last() != now))
                seen << now;
            QTest::qWait(5);
        }
        return seen;
    }

    void discover(uint8_t deviceProtocol, uint16_t address)
    {
        // BitBtn21 starts discovery. The comparison demands that the found-device text be the only
        // non-empty status ever shown.
        click("BitBtn21");
        QCOMPARE(statusesUntil(ExchangeTexts::foundDevice(address, deviceProtocol)),
                 QStringList{ExchangeTexts::foundDevice(address, deviceProtocol)});
    }

    void activate()
    {
        // Tests that move focus need an active window. A failing QVERIFY here returns from this
        // helper only.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The protocol, the title and the switch button all tell `protocol`.
    void verifyProtocol(uint8_t protocol)
    {
        QCOMPARE(data().ProtocolMode, protocol);
        QVERIFY(
            window->windowTitle().contains(QStringLiteral("Протокол: ") + protocolName(protocol)));
        // The switch button offers the protocol not in force.
        QCOMPARE(find<QAbstractButton>("BitBtn23")->text(),
                 protocol ? WindowTexts::kSwitchToNative : WindowTexts::kSwitchToModbus);
    }

    // A failed discovery: told once, then the line scan offered (and declined), the exchange idle,
    // the protocol as before it.
    void verifyDiscoveryAbandoned(uint8_t protocolBefore, const QString &statusText,
                                  const QString &boxText)
    {
        // Exactly these two boxes, in this order: the error text with its trailing blank, then the
        // line-scan offer.
        QTRY_COMPARE_WITH_TIMEOUT(boxes, QStringList({box(boxText), WindowTexts::offerLineScan()}),
                                  kSettleMs);
        QCOMPARE(status(), statusText);
        QCOMPARE(data().exchangeState, ExchangeState::Idle);
        verifyProtocol(protocolBefore);
        // After a failed discovery the switch button is disabled.
        QVERIFY(!find<QAbstractButton>("BitBtn23")->isEnabled());
        close();
        // Closing saves the config, which must still hold the earlier protocol.
        QVERIFY(configText().contains("prot=" + QByteArray::number(protocolBefore)));
    }

    QByteArray lastFrame() const
    {
        // Returns an empty array when nothing was received, so the startsWith checks fail instead
        // of indexing an empty list.
        const QByteArrayList frames = simulator.receivedFrames();
        return frames.isEmpty() ? QByteArray() : frames.last();
    }

    // Brightness read in the protocol in force, from the address in EditAdr.
    void readBrightness(uint8_t brightness)
    {
        // Sets the device's brightness first, so the slider value proves a real read. The slider
        // is polled until it matches.
        DeviceState state = simulator.state();
        state.brightness = brightness;
        simulator.setState(state);
        click("BitBtn9");
        QTRY_COMPARE(find<QSlider>("TrackBar1")->value(), int(brightness));
    }
};

void preset(WindowFixture &fixture, const QString &assignment)
{
    // Splits "Name=value" at the first '='. The value may be empty, as in "Edit2=", which clears
    // an edit. A combo is set to the index of the matching text, and unknown text gives index -1.
    // Controls of any other type are left untouched.
    const QString name = assignment.section(u'=', 0, 0);
    const QString value = assignment.section(u'=', 1);
    auto *control = fixture.find<QWidget>(qPrintable(name));
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentIndex(combo->findText(value));
    else if (auto *slider = qobject_cast<QSlider *>(control))
        slider->setValue(value.toInt());
}

QString shown(WindowFixture &fixture, const QString &name)
{
    auto *control = fixture.find<QWidget>(qPrintable(name));
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    // Any control that is neither an edit nor a combo is read as a slider.
    return QString::number(qobject_cast<QSlider *>(control)->value());
}

} // namespace

class DiscoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheDeviceAndFollowsIt_data();
    void findsTheDeviceAndFollowsIt();
    void noDeviceLeavesTheProtocol_data();
    void noDeviceLeavesTheProtocol();
    void corruptedReplyEndsTheDiscovery_data();
    void corruptedReplyEndsTheDiscovery();
    void modbusExceptionEndsTheDiscovery_data();
    void modbusExceptionEndsTheDiscovery();
    void switchesTheDeviceAndFollowsIt_data();
    void switchesTheDeviceAndFollowsIt();
    void switchAddressChecks_data();
    void switchAddressChecks();
    void modbusRequestReachesOneUnitOrNone_data();
    void modbusRequestReachesOneUnitOrNone();
    void addressIsTakenOver_data();
    void addressIsTakenOver();
    void escapeOpensThePanelOnly();
    void everyCommandInBothProtocols_data();
    void everyCommandInBothProtocols();
};

void DiscoveryTest::findsTheDeviceAndFollowsIt_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<uint16_t>("address");
    QTest::addColumn<int>("requests");
    // The window starts in the other protocol each time, so the result has to change it.
    QTest::newRow("native at 5") << kProtocolNative << uint16_t(5) << 1;
    // A Modbus device ignores the first (native) try and answers the second, hence two frames.
    QTest::newRow("Modbus at 12") << kProtocolModbus << uint16_t(12) << 2;
}

void DiscoveryTest::findsTheDeviceAndFollowsIt()
{
    QFETCH(uint8_t, protocol);
    QFETCH(uint16_t, address);
    QFETCH(int, requests);
    // 1 - protocol flips 0 and 1, so the window starts in the protocol the device does not speak.
    DiscoveryFixture fixture(1 - protocol, protocol, address);
    // Native first, then Modbus, with nothing shown in between (checked by discover).
    fixture.discover(protocol, address);
    QCOMPARE(fixture.simulator.receivedFrames().size(), requests);
    QVERIFY(fixture.boxes.isEmpty());
    QCOMPARE(fixture.find<QLineEdit>("EditAdr")->text(), QString::number(address));
    QCOMPARE(fixture.data().CurrentQuery.Adr, address);
    QCOMPARE(fixture.data().exchangeState, ExchangeState::Idle);
    // Once a device is found, the switch button is enabled.
    QVERIFY(fixture.find<QAbstractButton>("BitBtn23")->isEnabled());
    fixture.verifyProtocol(protocol);

    // A read after discovery shows that the window now talks in the found protocol to the found
    // address.
    fixture.readBrightness(2);
    QVERIFY(fixture.boxes.isEmpty());
    fixture.close();
    QVERIFY(fixture.configText().contains("prot=" + QByteArray::number(protocol)));
}

void DiscoveryTest::noDeviceLeavesTheProtocol_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("window native") << kProtocolNative;
    QTest::newRow("window Modbus") << kProtocolModbus;
}

void DiscoveryTest::noDeviceLeavesTheProtocol()
{
    QFETCH(uint8_t, protocol);
    DiscoveryFixture fixture(protocol, protocol);
    // The silent device answers nothing, so both tries time out.
    fixture.simulator.setSilent(true);
    fixture.click("BitBtn21");
    QCOMPARE(fixture.statusesUntil(ExchangeTexts::noReply()),
             QStringList{ExchangeTexts::noReply()});
    const QByteArrayList frames = fixture.simulator.receivedFrames();
    QCOMPARE(frames.size(), 2);
    // The second try must be this exact frame, whichever protocol the window started in.
    QCOMPARE(frames[1], QByteArray::fromHex("FF77FFFF000121FB"));
    fixture.verifyDiscoveryAbandoned(protocol, ExchangeTexts::noReply(), ExchangeTexts::noReply());
}

void DiscoveryTest::corruptedReplyEndsTheDiscovery_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("native reply") << kProtocolNative;
    QTest::newRow("Modbus reply") << kProtocolModbus;
}

void DiscoveryTest::corruptedReplyEndsTheDiscovery()
{
    QFETCH(uint8_t, protocol);
    // Every reply is corrupted (probability 1.0), so the first answer fails its checksum and
    // discovery stops. The protocol stays the window's own.
    DiscoveryFixture fixture(1 - protocol, protocol);
    Faults faults;
    faults.corrupt = 1.0;
    fixture.simulator.setFaults(faults);
    fixture.click("BitBtn21");
    fixture.verifyDiscoveryAbandoned(1 - protocol, ExchangeTexts::checksumError(),
                                     ExchangeTexts::checksumErrorBox());
}

void DiscoveryTest::modbusExceptionEndsTheDiscovery_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("illegal value") << QByteArray("03") << ExchangeTexts::badParameterValue();
    QTest::newRow("write protected") << QByteArray("46") << ExchangeTexts::hardwareProtection();
    // Codes 01 and 02 are shown as no reply; 03 and 46 get their own texts.
    QTest::newRow("illegal function") << QByteArray("01") << ExchangeTexts::noReply();
    QTest::newRow("illegal address") << QByteArray("02") << ExchangeTexts::noReply();
}

void DiscoveryTest::modbusExceptionEndsTheDiscovery()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, text);
    // A pseudo-terminal lets the test read the raw tries and answer with a crafted reply.
    PseudoTerminal line;
    QVERIFY(line.open());
    DiscoveryFixture fixture(kProtocolNative, line.slavePath());
    fixture.click("BitBtn21");
    // Both tries are eight bytes long; the exception answers the second.
    QByteArray received;
    const QDeadlineTimer deadline(kSettleMs);
    // Reads until both 8-byte tries (16 bytes) have arrived or the deadline passes.
    while (received.size() < 16 && !deadline.hasExpired()) {
        QTest::qWait(5);
        received += line.readAvailable();
    }
    QCOMPARE(received.mid(8), QByteArray::fromHex("FF77FFFF000121FB"));
    // withCrc appends the checksum to the hex bytes of the exception reply.
    line.write(withCrc("FFF7" + code));
    fixture.verifyDiscoveryAbandoned(kProtocolNative, text, text);
}

void DiscoveryTest::switchesTheDeviceAndFollowsIt_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("native to Modbus") << kProtocolNative;
    QTest::newRow("Modbus to native") << kProtocolModbus;
}

void DiscoveryTest::switchesTheDeviceAndFollowsIt()
{
    QFETCH(uint8_t, protocol);
    const uint8_t switched = 1 - protocol;
    DiscoveryFixture fixture(protocol, protocol);
    fixture.discover(protocol, kDeviceAddress);
    // BitBtn22 opens the panel before BitBtn23 asks the device to switch.
    fixture.click("BitBtn22");
    fixture.click("BitBtn23");
    QTRY_COMPARE(fixture.data().ProtocolMode, switched);
    QCOMPARE(fixture.status(), ExchangeTexts::success());
    // Both the window and the device must have changed protocol.
    QCOMPARE(fixture.simulator.state().protocol, switched);
    fixture.verifyProtocol(switched);
    QVERIFY(!fixture.find<QAbstractButton>("BitBtn23")->isEnabled());
    QCOMPARE(fixture.find<QLineEdit>("EditAdr")->text(), QString::number(kDeviceAddress));

    fixture.readBrightness(2);
    // The next request starts with the address bytes in the new protocol's layout.
    QVERIFY(fixture.lastFrame().startsWith(addressBytes(switched, kDeviceAddress)));
    QVERIFY(fixture.boxes.isEmpty());
    fixture.close();
    QVERIFY(fixture.configText().contains("prot=" + QByteArray::number(switched)));
}

void DiscoveryTest::switchAddressChecks_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<uint16_t>("address");
    QTest::addColumn<bool>("sent");
    // By these rows, the native switch accepts 1 to 247 and the Modbus switch accepts 1 to 65000;
    // 0 is refused in both.
    QTest::newRow("native 0") << kProtocolNative << uint16_t(0) << false;
    QTest::newRow("native 247") << kProtocolNative << uint16_t(247) << true;
    QTest::newRow("native 248") << kProtocolNative << uint16_t(248) << false;
    QTest::newRow("native 65001") << kProtocolNative << uint16_t(65001) << false;
    QTest::newRow("Modbus 0") << kProtocolModbus << uint16_t(0) << false;
    QTest::newRow("Modbus 248") << kProtocolModbus << uint16_t(248) << true;
    QTest::newRow("Modbus 65000") << kProtocolModbus << uint16_t(65000) << true;
    QTest::newRow("Modbus 65001") << kProtocolModbus << uint16_t(65001) << false;
}

void DiscoveryTest::switchAddressChecks()
{
    QFETCH(uint8_t, protocol);
    QFETCH(uint16_t, address);
    QFETCH(bool, sent);
    DiscoveryFixture fixture(protocol, protocol);
    fixture.discover(protocol, kDeviceAddress);
    // The device moves to the typed address, so an accepted switch finds it.
    fixture.simulator.setAddress(address);
    // Cleared so that an empty list after a refusal proves nothing was sent.
    fixture.simulator.clearReceived();
    fixture.typeAddress(QString::number(address));
    fixture.click("BitBtn22");
    fixture.click("BitBtn23");
    if (sent) {
        QTRY_COMPARE(fixture.data().ProtocolMode, uint8_t(1 - protocol));
        QVERIFY(fixture.boxes.isEmpty());
        // An accepted switch also takes the typed address into CurrentQuery.
        QCOMPARE(fixture.data().CurrentQuery.Adr, address);
        return;
    }
    QCOMPARE(fixture.boxes, QStringList{box(ExchangeTexts::badAddress())});
    QCOMPARE(fixture.status(), ExchangeTexts::badAddress());
    // A refused switch shows one box and the status and leaves the protocol alone.
    QCOMPARE(fixture.data().ProtocolMode, protocol);
    // Gives a stray frame 100 ms to arrive before the empty check.
    QTest::qWait(100);
    QVERIFY(fixture.simulator.receivedFrames().isEmpty());
    // The next command goes to the address the edit shows, unless over Modbus that would reach
    // every unit or none: then it is refused as well.
    fixture.click("BitBtn9");
    // Under Modbus, a read to an address that reachesOneModbusSlave rejects is refused with a
    // second box. Otherwise the read goes to the typed address, even 65001 in native.
    if (protocol == kProtocolModbus && !reachesOneModbusSlave(TListComand::GetBright, address)) {
        QCOMPARE(fixture.boxes.size(), 2);
        QVERIFY(fixture.simulator.receivedFrames().isEmpty());
        return;
    }
    QTRY_VERIFY(fixture.lastFrame().startsWith(addressBytes(protocol, address)));
}

void DiscoveryTest::addressIsTakenOver_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<uint16_t>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("5") << "5" << uint16_t(5) << true;
    // 70000 wraps to 70000 - 65536 = 4464.
    QTest::newRow("70000, modulo 65536") << "70000" << uint16_t(4464) << true;
    // The address in use before (the simulator's) stays; the request is not sent.
    QTest::newRow("not a number") << "x12" << uint16_t(1) << false;
    // Trailing non-digits are refused as well, not read as 12.
    QTest::newRow("a number, then not") << "12x" << uint16_t(1) << false;
}

void DiscoveryTest::addressIsTakenOver()
{
    QFETCH(QString, typed);
    QFETCH(uint16_t, address);
    QFETCH(bool, valid);
    DiscoveryFixture fixture(kProtocolNative, kProtocolNative, 1);
    fixture.activate();
    auto *field = fixture.find<QLineEdit>("EditAdr");
    auto *other = fixture.find<QLineEdit>("Edit2");
    // Leaving the field puts the simulator's address, typed at start, in use.
    field->setFocus();
    // Leaving the field triggers the take-over.
    other->setFocus();
    QCOMPARE(fixture.data().CurrentQuery.Adr, uint16_t(1));
    field->setFocus();
    fixture.typeAddress(typed);
    // The tool button leaves the focus in the edit: the request still takes the typed address.
    fixture.click("BitBtn9");
    // The refusal box quotes the typed text.
    const QString refused = box(WindowTexts::notAnInteger().arg(typed));
    if (valid) {
        QTRY_VERIFY(fixture.lastFrame().startsWith(addressBytes(kProtocolNative, address)));
    } else {
        QTRY_COMPARE(fixture.boxes, QStringList{refused});
        QVERIFY(fixture.simulator.receivedFrames().isEmpty());
    }
    // Leaving the field takes the address over once more, without a second box.
    other->setFocus();
    QTest::qWait(100);
    // A valid row shows no box. An invalid row keeps only the box from the click.
    QCOMPARE(fixture.boxes.size(), valid ? 0 : 1);
    QCOMPARE(fixture.data().CurrentQuery.Adr, address);
    // Invalid text is replaced by the address kept, here 1.
    QCOMPARE(field->text(), valid ? typed : QString::number(address));
}

void DiscoveryTest::escapeOpensThePanelOnly()
{
    DiscoveryFixture fixture(kProtocolNative, kProtocolNative);
    fixture.activate();
    auto *group = fixture.find<QGroupBox>("GroupBox2");
    auto *open = fixture.find<QAbstractButton>("BitBtn22");
    auto *close = fixture.find<QAbstractButton>("BitBtn24");
    const auto verifyPanel = [&](bool shown) {
        // The panel is 200 wide when open and 122 when closed.
        QCOMPARE(group->width(), shown ? 200 : 122);
        QCOMPARE(open->isVisible(), !shown);
        QCOMPARE(close->isVisible(), shown);
    };
    verifyPanel(false);
    QTest::keyClick(fixture.window.get(), Qt::Key_Escape);
    verifyPanel(true);
    // A second Escape leaves the panel open; only BitBtn24 closes it.
    QTest::keyClick(fixture.window.get(), Qt::Key_Escape);
    verifyPanel(true);
    close->click();
    verifyPanel(false);
    open->click();
    verifyPanel(true);
}

void DiscoveryTest::everyCommandInBothProtocols_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("presets");
    QTest::addColumn<QString>("control"); // filled by a read
    QTest::addColumn<QString>("value");
    // Each row gives the button, the "Name=value" presets applied before clicking, and for reads
    // the control and the value the read must put there. Write rows leave the control empty, so
    // only the status, the idle state and the absence of boxes are checked.
    struct Row
    {
        const char *button;
        QStringList presets;
        QString control;
        QString value;
    };
    // The simulator's defaults at address 1.
    const Row rows[] = {
        {"BitBtn3", {"Edit2="}, "Edit2", "1"},
        {"BitBtn5", {"Edit3="}, "Edit3", "241234"},
        {"BitBtn7", {"Edit8=1", "Edit7="}, "Edit7", "220.0"},
        {"BitBtn9", {"TrackBar1=0"}, "TrackBar1", "1"},
        {"BitBtn11", {"Edit9="}, "Edit9", QString::fromLatin1(DeviceState::defaultInfo())},
        {"BitBtn13", {"Edit12="}, "Edit12", "-10"},
        {"BitBtn15", {"Edit11="}, "Edit11", "90"},
        {"BitBtn4", {"Edit2=1"}, {}, {}},
        {"BitBtn8", {"Edit8=1", "Edit7=123.4", "ei1=V"}, {}, {}},
        {"BitBtn10", {"TrackBar1=2"}, {}, {}},
        {"BitBtn12", {"Edit9=Проверка"}, {}, {}},
        {"BitBtn14", {"Edit12=-5"}, {}, {}},
        {"BitBtn16", {"Edit11=100"}, {}, {}},
        {"BitBtn19", {"Edit3=231234"}, {}, {}},
        {"BitBtn25", {"ComboBox2=9600"}, {}, {}},
        {"BitBtn26", {"ComboBox3=115200"}, {}, {}},
    };
    // 16 rows in 2 protocols make 32 test rows, named "KS" or "MB" by protocol.
    for (uint8_t protocol : {kProtocolNative, kProtocolModbus}) {
        for (const Row &row : rows) {
            QTest::addRow("%s %s", protocol ? "MB" : "KS", row.button)
                << protocol << QString::fromLatin1(row.button) << row.presets << row.control
                << row.value;
        }
    }
}

void DiscoveryTest::everyCommandInBothProtocols()
{
    QFETCH(uint8_t, protocol);
    QFETCH(QString, button);
    QFETCH(QStringList, presets);
    QFETCH(QString, control);
    QFETCH(QString, value);
    // A plain WindowFixture with the simulator's default state.
    WindowFixture fixture(protocol);
    for (const QString &assignment : presets)
        preset(fixture, assignment);
    fixture.click(qPrintable(button));
    // Success is awaited first; the read control may fill in after it.
    QTRY_COMPARE(fixture.status(), ExchangeTexts::success());
    if (!control.isEmpty())
        QTRY_COMPARE(shown(fixture, control), value);
    // A two-step write is done when the exchange is idle again.
    QTRY_COMPARE(fixture.window->exchangeData().exchangeState, ExchangeState::Idle);
    // No command in either protocol may raise a box.
    QVERIFY(fixture.boxes.isEmpty());
}

void DiscoveryTest::modbusRequestReachesOneUnitOrNone_data()
{
    QTest::addColumn<uint16_t>("address");
    QTest::addColumn<bool>("sent");
    QTest::newRow("0, a broadcast") << uint16_t(0) << false;
    // 256 & 0xFF is 0, so only the low byte goes out and the request would be a broadcast; 300
    // likewise reaches slave 44.
    QTest::newRow("256, slave 0: a broadcast") << uint16_t(256) << false;
    QTest::newRow("248, beyond the slaves") << uint16_t(248) << false;
    QTest::newRow("247") << uint16_t(247) << true;
    QTest::newRow("300, slave 44") << uint16_t(300) << true;
}

void DiscoveryTest::modbusRequestReachesOneUnitOrNone()
{
    QFETCH(uint16_t, address);
    QFETCH(bool, sent);
    DiscoveryFixture fixture(kProtocolModbus, kProtocolModbus);
    // Cleared so that an empty list after a refusal proves nothing was sent.
    fixture.simulator.clearReceived();
    fixture.typeAddress(QString::number(address));
    fixture.click("BitBtn9");
    if (sent) {
        QTRY_VERIFY(fixture.lastFrame().startsWith(addressBytes(kProtocolModbus, address)));
        return;
    }
    QCOMPARE(fixture.boxes, QStringList{box(ExchangeTexts::badAddress())});
    QCOMPARE(fixture.status(), ExchangeTexts::badAddress());
    // Gives a stray frame 100 ms to arrive before the empty check.
    QTest::qWait(100);
    QVERIFY(fixture.simulator.receivedFrames().isEmpty());
}

QTEST_MAIN(DiscoveryTest)
#include "tst_discovery.moc"
