/*
 * Qt Test suite that drives the parameters page against a simulated indicator reached over a
 * pseudo-terminal, then checks what the device received and what the page reported. initTestCase
 * starts the simulator once and builds one engine fixture that every test shares. init returns the
 * simulator, protocol and recorded view messages to a known state before building a fresh page
 * attached to that engine, and cleanup waits for the line to go idle before destroying the page.
 * The table-driven test fills controls by object name, clicks one button and compares errors,
 * statuses, exchange state and received frames, while the other tests check input filtering,
 * initial combo contents, icons, hidden controls and the memo's line limit.
 */
#include "enginefixture.h"
#include "framehex.h"
#include "parameterspage.h"
#include "simulator.h"
#include "windowtexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

using framehex::withCrc;

// Lets ExchangeState serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ExchangeState)

namespace {

// The engine is given this address once in initTestCase, and init never changes it.
constexpr int kSimulatorAddress = 1;

// What GetAdr looks like on the line; sent after a refused click to prove nothing went before it.
QByteArray readAddressFrame(bool modbus)
{
    // The flag picks the Modbus or native form, and withCrc appends the checksum so the result
    // compares directly with a frame the simulator received.
    return withCrc(modbus ? "010303ea0001" : "01004a");
}

} // namespace

// The page on a real engine whose port is a pseudo-terminal to the simulated indicator: each
// test presses the buttons as the operator would and reads what reached the device.
class ParametersPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonSendsItsRequest_data();
    void buttonSendsItsRequest();
    void sliderAtTheTopSendsZero();
    void scaleEditTakesOnlyDigitsAndPoint();
    void startsWithNoUnitAndEmptySpeeds();
    void iconButtonsShowTheirPicture();
    void hiddenControlsStayHidden_data();
    void hiddenControlsStayHidden();
    void memoKeepsOnlyTheRecentLines();

private:
    // Looks up a child by object name and type; a missing or differently typed control stops the
    // whole run with qFatal instead of letting later calls dereference null.
    template <typename T> T *control(const QString &name)
    {
        auto *found = m_page->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    void setProtocol(bool modbus);
    void setControl(const QString &name, const QString &value);

    // Runs for the whole test run; started in initTestCase and never restarted.
    IndicatorSimulator m_simulator;
    // Created once and shared by every test, so init and cleanup must leave it idle and cleared.
    std::unique_ptr<EngineFixture> m_line;
    // Rebuilt in init for each test, so values typed in one row never carry into the next.
    std::unique_ptr<ParametersPage> m_page;
};

void ParametersPageTest::initTestCase()
{
    // The simulator's own error text becomes the failure message if it cannot open its terminal.
    QVERIFY2(m_simulator.start(), qPrintable(m_simulator.errorString()));
    m_line = std::make_unique<EngineFixture>(m_simulator.portPath());
    m_line->engine->setAddress(kSimulatorAddress);
}

void ParametersPageTest::init()
{
    // A default DeviceState undoes any device state a previous test left behind.
    m_simulator.setState(DeviceState{});
    // Every test starts native; only buttonSendsItsRequest switches per row, and
    // hiddenControlsStayHidden sets the page's protocol itself.
    setProtocol(false);
    m_line->engine->stopReadings(); // whatever the last test left under way ends
    // Cleared before the page exists, so only frames caused by the current test are counted.
    m_simulator.clearReceived();
    m_line->view.errors.clear();
    m_line->view.statuses.clear();
    m_page = std::make_unique<ParametersPage>();
    // The page is attached to the shared engine and its view, which is where errors and statuses
    // are recorded.
    m_page->attach(*m_line->engine, m_line->view);
    m_page->show();
    // Waits for the window to be exposed so visibility checks and mouse clicks act on a shown
    // page.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void ParametersPageTest::cleanup()
{
    // No reply or time-out of this test may reach the next one.
    QTRY_VERIFY(!m_line->data.AwaitingReply);
    m_page.reset();
}

void ParametersPageTest::setProtocol(bool modbus)
{
    // The simulator and the engine get the same mode, so the two ends never disagree on the frame
    // form.
    const uint8_t protocol = modbus ? kProtocolModbus : kProtocolNative;
    m_simulator.setProtocol(protocol);
    m_line->engine->setProtocolMode(protocol);
}

void ParametersPageTest::setControl(const QString &name, const QString &value)
{
    // Only line edits and combo boxes can be set; on a combo, setCurrentText selects a matching
    // item, or puts the text into the edit of an editable combo.
    auto *widget = control<QWidget>(name);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setCurrentText(value);
    else
        qFatal("cannot set %s", qPrintable(name));
}

void ParametersPageTest::buttonSendsItsRequest_data()
{
    QTest::addColumn<QString>("button");
    // Each entry is split at its first '=' into the control name and the text put into it.
    QTest::addColumn<QStringList>("inputs"); // "control=text"
    QTest::addColumn<bool>("modbus");
    QTest::addColumn<QByteArray>("frame"); // hex without the CRC; empty: nothing is sent
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    QTest::addColumn<ExchangeState>("state");

    const auto idle = ExchangeState::Idle;
    const QString none;
    // The expected texts come from WindowTexts, so the test follows the page's own wording; the
    // .arg placeholder receives the rejected text.
    const QString notInteger = WindowTexts::notAnInteger();
    const QString setpoint = WindowTexts::setpointInvalid();
    const QString factoryNumber = WindowTexts::factoryNumberInvalid();

    QTest::newRow("read address") << "BitBtn3" << QStringList() << false << QByteArray("01004a")
                                  << none << none << idle;
    QTest::newRow("address 300 low byte first") << "BitBtn4" << QStringList{"Edit2=300"} << false
                                                << QByteArray("0100002c01") << none << none << idle;
    QTest::newRow("address not a number") << "BitBtn4" << QStringList{"Edit2=3x0"} << false
                                          << QByteArray() << notInteger.arg("3x0") << none << idle;

    QTest::newRow("read parameter 2") << "BitBtn7" << QStringList{"Edit8=2"} << false
                                      << QByteArray("01004102") << none << none << idle;
    QTest::newRow("parameter number not a number")
        << "BitBtn7" << QStringList{"Edit8=x"} << false << QByteArray() << notInteger.arg("x")
        << none << idle;
    QTest::newRow("scale 173.2") << "BitBtn8" << QStringList{"Edit7=173.2", "ei1=V"} << false
                                 << QByteArray("01000101432d33330102") << none << none << idle;
    QTest::newRow("scale 1000") << "BitBtn8" << QStringList{"Edit8=3", "Edit7=1000", "ei1=%"}
                                << false << QByteArray("01000103447a00001503") << none << none
                                << idle;
    QTest::newRow("scale 0.5") << "BitBtn8" << QStringList{"Edit7=0.5", "ei1=Hz"} << false
                               << QByteArray("010001013f0000000d00") << none << none << idle;
    QTest::newRow("scale .5 gives code 255")
        << "BitBtn8" << QStringList{"Edit7=.5", "ei1=V"} << false
        << QByteArray("010001013f00000001ff") << none << none << idle;
    QTest::newRow("scale 1732. like 1732")
        << "BitBtn8" << QStringList{"Edit7=1732.", "ei1=V"} << false
        << QByteArray("0100010144d880000103") << none << none << idle;
    QTest::newRow("scale over Modbus")
        << "BitBtn8" << QStringList{"Edit8=2", "Edit7=173.2", "ei1=V"} << true
        << QByteArray("0110006c0004083333432d00010002") << none << none << idle;
    QTest::newRow("no unit chosen")
        << "BitBtn8" << QStringList{"Edit7=173.2"} << false << QByteArray()
        << QString(WindowTexts::unitNotSelected()) << none << idle;
    QTest::newRow("scale not a number")
        << "BitBtn8" << QStringList{"Edit7=1.2.3", "ei1=V"} << false << QByteArray()
        << WindowTexts::notANumber().arg("1.2.3") << none << idle;

    QTest::newRow("read brightness")
        << "BitBtn9" << QStringList() << false << QByteArray("010043") << none << none << idle;

    // The information field is 64 bytes: "ABC" plus these 61 blanks makes 64, and seventy
    // characters are cut to their first 64.
    const QByteArray blanks61 = QByteArray(61, ' ').toHex();
    const QByteArray seventy = QByteArray("0123456789").repeated(7);
    QTest::newRow("read information")
        << "BitBtn11" << QStringList() << false << QByteArray("010045") << none << none << idle;
    QTest::newRow("information padded")
        << "BitBtn12" << QStringList{"Edit9=ABC"} << false
        << QByteArray("010005" + QByteArray("ABC").toHex() + blanks61) << none << none << idle;
    QTest::newRow("information cut")
        << "BitBtn12" << QStringList{"Edit9=" + seventy} << false
        << QByteArray("010005" + seventy.left(64).toHex()) << none << none << idle;
    // Both characters become one byte each, so 62 blanks keep the field at 64 bytes.
    QTest::newRow("information in Windows-1251")
        << "BitBtn12" << QStringList{QStringLiteral("Edit9=Ж✓")} << false
        << QByteArray("010005c63f" + QByteArray(62, ' ').toHex()) << none << none << idle;

    QTest::newRow("read lower setpoint")
        << "BitBtn13" << QStringList() << false << QByteArray("010047") << none << none << idle;
    QTest::newRow("read upper setpoint")
        << "BitBtn15" << QStringList() << false << QByteArray("010046") << none << none << idle;
    QTest::newRow("lower setpoint -127") << "BitBtn14" << QStringList{"Edit12=-127"} << false
                                         << QByteArray("01000781") << none << none << idle;
    QTest::newRow("upper setpoint 127") << "BitBtn16" << QStringList{"Edit11=127"} << false
                                        << QByteArray("0100067f") << none << none << idle;
    // Rows show -127 and 127 accepted while -128 and 128 are refused, with the setpoint text both
    // as error and as status.
    QTest::newRow("lower setpoint -128") << "BitBtn14" << QStringList{"Edit12=-128"} << false
                                         << QByteArray() << setpoint << setpoint << idle;
    QTest::newRow("upper setpoint 128") << "BitBtn16" << QStringList{"Edit11=128"} << false
                                        << QByteArray() << setpoint << setpoint << idle;
    QTest::newRow("setpoint not a number") << "BitBtn16" << QStringList{"Edit11=ten"} << false
                                           << QByteArray() << notInteger.arg("ten") << none << idle;

    QTest::newRow("read factory number")
        << "BitBtn5" << QStringList() << false << QByteArray("010044") << none << none << idle;
    QTest::newRow("factory number native") << "BitBtn19" << QStringList{"Edit3=170042"} << false
                                           << QByteArray("01000f11002a") << none << none << idle;
    // Over Modbus the factory number goes in steps, so after the first write the exchange state is
    // NumberThenYear rather than Idle.
    QTest::newRow("factory number Modbus, first step")
        << "BitBtn19" << QStringList{"Edit3=170042"} << true << QByteArray("010603f0002a") << none
        << none << ExchangeState::NumberThenYear;
    // Six digits are accepted while five are refused, with the same text reported as error and as
    // status.
    QTest::newRow("factory number of five characters")
        << "BitBtn19" << QStringList{"Edit3=17042"} << false << QByteArray() << factoryNumber
        << factoryNumber << idle;
    // The error quotes only "AB42", the part of "17AB42" after its first two characters.
    QTest::newRow("factory number not a number")
        << "BitBtn19" << QStringList{"Edit3=17AB42"} << true << QByteArray()
        << notInteger.arg("AB42") << none << idle;

    QTest::newRow("speed 9600") << "BitBtn25" << QStringList{"ComboBox2=9600"} << false
                                << QByteArray("01000204") << none << none << idle;
    QTest::newRow("speed 2 115200") << "BitBtn26" << QStringList{"ComboBox3=115200"} << false
                                    << QByteArray("01000408") << none << none << idle;
    // Text that matches no list entry still sends a frame rather than being refused.
    QTest::newRow("speed typed, no entry") << "BitBtn25" << QStringList{"ComboBox2=9601"} << false
                                           << QByteArray("01000200") << none << none << idle;
    // With no speed chosen, the click sends nothing and reports nothing.
    QTest::newRow("speed empty") << "BitBtn26" << QStringList() << false << QByteArray() << none
                                 << none << idle;

    // click() works on buttons that are hidden, so these rows reach controls an operator never
    // sees.
    QTest::newRow("hidden: analog level")
        << "BitBtn18" << QStringList{"ComboBox1=Удвоенный"} << false << QByteArray("01002101")
        << none << none << idle;
    QTest::newRow("hidden: year over Modbus") << "BitBtn20" << QStringList{"Edit4=2017"} << true
                                              << QByteArray("010603f20011") << none << none << idle;
    QTest::newRow("hidden: test level 1")
        << "Button2" << QStringList() << false << QByteArray("01002101") << none << none << idle;
}

void ParametersPageTest::buttonSendsItsRequest()
{
    QFETCH(QString, button);
    QFETCH(QStringList, inputs);
    QFETCH(bool, modbus);
    QFETCH(QByteArray, frame);
    QFETCH(QString, error);
    QFETCH(QString, status);
    QFETCH(ExchangeState, state);

    // The protocol is set before the inputs so the page builds its frame in the row's form.
    setProtocol(modbus);
    for (const QString &input : inputs) {
        const qsizetype split = input.indexOf(u'=');
        setControl(input.left(split), input.mid(split + 1));
    }

    // click() emits the signal synchronously, so validation messages are already recorded when the
    // comparisons below run.
    control<QAbstractButton>(button)->click();

    QCOMPARE(m_line->view.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(m_line->view.statuses, status.isEmpty() ? QStringList() : QStringList{status});
    QCOMPARE(m_line->data.exchangeState, state);
    // Since nothing can be awaited, a read-address click follows; once its frame arrives it must
    // be the only one, so any frame sent by the refused click would show up.
    if (frame.isEmpty()) {
        control<QAbstractButton>("BitBtn3")->click();
        QTRY_VERIFY(!m_simulator.receivedFrames().isEmpty());
        QCOMPARE(m_simulator.receivedFrames(), QByteArrayList{readAddressFrame(modbus)});
    } else {
        // Polls until exactly one frame, the expected bytes plus CRC, has reached the simulator.
        QTRY_COMPARE(m_simulator.receivedFrames(), QByteArrayList{withCrc(frame)});
    }
}

void ParametersPageTest::sliderAtTheTopSendsZero()
{
    auto *slider = control<QSlider>("TrackBar1");
    // The slider starts from value 2, so the click has to move it.
    m_page->showBrightness(2);
    // The button with which the style lets the handle jump to where the pointer is.
    const auto jump =
        Qt::MouseButton(slider->style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons));
    // The click lands one pixel from the top edge, centred across the width, and the test expects
    // that to be value zero.
    QTest::mouseClick(slider, jump, {}, QPoint(slider->width() / 2, 1));

    control<QAbstractButton>("BitBtn10")->click();

    QTRY_COMPARE(m_simulator.receivedFrames(), QByteArrayList{withCrc("01000300")});
}

void ParametersPageTest::scaleEditTakesOnlyDigitsAndPoint()
{
    auto *scale = control<QLineEdit>("Edit7");
    // From "1a7,3. 2-5e" only 1, 7, 3, '.', 2 and 5 are kept, giving "173.25".
    QTest::keyClicks(scale, "1a7,3. 2-5e");
    // A letter of a layout beyond Latin-1.
    QTest::sendKeyEvent(QTest::Click, scale, Qt::Key_unknown, QStringLiteral("Ж"), {});
    QCOMPARE(scale->text(), QStringLiteral("173.25"));
    // Backspace still removes the last character under the filter.
    QTest::keyClick(scale, Qt::Key_Backspace);
    QCOMPARE(scale->text(), QStringLiteral("173.2"));
}

void ParametersPageTest::startsWithNoUnitAndEmptySpeeds()
{
    auto *units = control<QComboBox>("ei1");
    // Index -1 means no unit is selected, so the "no unit chosen" row sends nothing until one is
    // picked.
    QCOMPARE(units->currentIndex(), -1);
    QCOMPARE(units->count(), 21);
    QCOMPARE(units->itemText(0), QStringLiteral("V"));
    QCOMPARE(units->itemText(20), QStringLiteral("%"));
    // Both speed lists start with an empty current text and eight entries each.
    for (const char *name : {"ComboBox2", "ComboBox3"}) {
        auto *speeds = control<QComboBox>(name);
        QVERIFY(speeds->currentText().isEmpty());
        QCOMPARE(speeds->count(), 8);
    }
}

void ParametersPageTest::iconButtonsShowTheirPicture()
{
    // Every tool button's icon must give a non-null pixmap at the button's icon size, and a
    // failure names the button.
    for (const QToolButton *button : m_page->findChildren<QToolButton *>())
        QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(),
                 qPrintable(button->objectName()));
}

void ParametersPageTest::hiddenControlsStayHidden_data()
{
    QTest::addColumn<bool>("modbus");
    QTest::newRow("native") << false;
    QTest::newRow("Modbus") << true;
}

void ParametersPageTest::hiddenControlsStayHidden()
{
    QFETCH(bool, modbus);
    // The check runs for both protocols, so neither protocol switch may show these controls, while
    // BitBtn19 stays visible in both.
    m_page->applyProtocol(modbus);
    for (const char *name :
         {"GroupBox8", "BitBtn6", "BitBtn20", "Button1", "Button2", "Button3", "Memo1"})
        QVERIFY2(!control<QWidget>(name)->isVisible(), name);
    QVERIFY(control<QWidget>("BitBtn19")->isVisible());
}

void ParametersPageTest::memoKeepsOnlyTheRecentLines()
{
    auto *memo = control<QPlainTextEdit>("Memo1");
    // 2000 replies of five lines each append 10000 lines in total.
    const int replies = 2000; // a long day of polling in small
    const QStringList reply = {"1", "0", "64", "220", "  "};
    for (int i = 0; i < replies; ++i)
        m_page->appendMemo(reply);
    // Hidden, it has its lines laid out once shown; shown, at once.
    memo->show();
    QCOMPARE(memo->document()->lastBlock().text(), QStringLiteral("  "));
    // After trimming, the oldest kept line is still the start of a reply.
    QCOMPARE(memo->document()->firstBlock().text(), QStringLiteral("1"));
    const int kept = memo->blockCount();
    // Fewer than the 10000 appended lines remain.
    QVERIFY(kept < replies * reply.size());
    // A further two-line reply leaves the count unchanged, so old lines drop as new ones arrive,
    // and "2" becomes the second-to-last line.
    m_page->appendMemo({"2", "  "});
    QCOMPARE(memo->blockCount(), kept);
    QCOMPARE(memo->document()->lastBlock().previous().text(), QStringLiteral("2"));
}

// QTEST_MAIN creates the application and runs the slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ParametersPageTest)
#include "tst_parameterspage.moc"
