/*
 * Tests how ReplyInterpreter turns a reply already sitting in the reply buffer into calls on the
 * window's views and into changes of the exchange data. Each test builds a Setup, which holds an
 * EngineFixture line, a logging view and an interpreter wired to both. It sets the query name and
 * whatever state it needs in the line's data, then copies a frame into the reply buffer and calls
 * Update. What the interpreter tells the view is compared as an ordered log of text lines. The
 * engine's own reactions are read from the fixture: the next request sent, the state after, and
 * messages shown by the engine's view.
 */
#include "enginefixture.h"
#include "exchangetexts.h"
#include "framehex.h"
#include "replyinterpreter.h"

#include <QTest>
#include <QTimer>

#include <functional>

using framehex::bytes;
using framehex::withCrc;

// Registers ExchangeState with Qt's meta-type system, which QTest::addColumn and QFETCH need for
// the state columns of the data-driven tests.
Q_DECLARE_METATYPE(ExchangeState)

namespace {

// Logs every call as one line, so a test compares what the window was told, in order.
class LoggingReplyView : public AllViews
{
public:
    // Each entry starts with the control name as it stands (Edit2, TrackBar1 and so on), so an
    // expected list reads like the page's fields; numbers are filled in with QString::arg.
    void ShowStatus(const QString &text) override { log << "status " + text; }
    void ShowError(const QString &text) override { log << "error " + text; }
    void UpdateTitle() override { log << "title"; }
    void showAddress(const QString &address) override { log << "Edit2 " + address; }
    void showBrightness(int position) override { log << QString("TrackBar1 %1").arg(position); }
    void showParameter(int unitIndex, const QString &scale) override
    {
        log << QString("ei1 %1 Edit7 %2").arg(unitIndex).arg(scale);
    }
    void showInfo(const QString &text) override { log << "Edit9 [" + text + "]"; }
    void showFactoryNumber(const QString &number, const QString &year,
                           const QString &count) override
    {
        log << QString("Edit3 %1 Edit4 %2 Edit5 %3").arg(number, year, count);
    }
    void showSetpoint(int which, const QString &percent) override
    {
        log << QString("setpoint%1 %2").arg(which).arg(percent);
    }
    void showAnalogLevel(int index) override { log << QString("ComboBox1 %1").arg(index); }
    // Memo lines go to their own list, unprefixed, so memo output never shifts the order of
    // entries in log.
    void appendMemo(const QStringList &lines) override { memo << lines; }
    void ShowReading(int param, uint8_t decimalCode, double value) override
    {
        log << QString("reading %1 d%2 %3").arg(param).arg(decimalCode).arg(value);
        // onReading is tested before the call because most tests leave the hook empty.
        if (onReading)
            onReading();
    }
    void showUnit(int param, const QString &unit) override
    {
        log << QString("Label%1 %2").arg(param).arg(unit);
    }
    void showFoundAddress(const QString &address) override { log << "EditAdr " + address; }
    void enableProtocolSwitch(bool enabled) override
    {
        log << QString("BitBtn23 %1").arg(enabled ? "on" : "off");
    }
    void ClearReading(int param) override { log << QString("clear %1").arg(param); }
    int pollingInterval() const override { return 100; }

    QStringList log;
    QStringList memo;
    // Optional hook run right after a reading is logged, so a test can inspect engine state at
    // that moment.
    std::function<void()> onReading;
};

} // namespace

class ReplyInterpreterTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesRepliesForTheParametersPage_data();
    void decodesRepliesForTheParametersPage();
    void checksumErrorIsReportedByState_data();
    void checksumErrorIsReportedByState();
    void discoveryResultAndProtocolSwitch();
    void nativeStatusCodes_data();
    void nativeStatusCodes();
    void factoryNumberOverModbusWritesTheYearNext();
    void readingsSetupThenPolling();
    void nextPollIsArmedBeforeTheReadingIsDrawn();
    void memoListsTheReplyBytes();
    void formatsTheScale_data();
    void formatsTheScale();

private:
    // One interpreter under test with its line and view. Members are built in declaration order,
    // so line and view exist before interpreter takes line.data, the engine's steps and
    // view.views(); declaring interpreter above them would hand it unbuilt objects.
    struct Setup
    {
        EngineFixture line;
        LoggingReplyView view;
        ReplyInterpreter interpreter{line.data, line.engine->steps(), view.views()};

        // Every Setup starts with query address 1; discoveryResultAndProtocolSwitch checks that a
        // discovery reply replaces it.
        Setup() { line.data.CurrentQuery.Adr = 1; }

        // Puts a native reply (CRC added) into the reply buffer as the worker would.
        void reply(TListComand command, const QByteArray &frame)
        {
            line.data.CurrentQuery.SetName(command);
            // LengthIn tells the interpreter how many bytes of the buffer belong to this reply;
            // the frame must fit in replyBuffer, since std::copy writes without a bounds check.
            line.data.CurrentQuery.LengthIn = uint8_t(frame.size());
            std::copy(frame.begin(), frame.end(), line.data.replyBuffer.begin());
            // The tests read the log and the data right after reply returns, so Update's effects
            // must be complete by then.
            interpreter.Update();
        }
    };
};

// Each row pairs a command with a native reply frame (CRC appended by withCrc) and the exact lines
// the view must receive; every decoded reply shows the success status first.
void ReplyInterpreterTest::decodesRepliesForTheParametersPage_data()
{
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("shown");

    const QString ok = "status " + ExchangeTexts::success();
    QTest::newRow("GetAdr") << TListComand::GetAdr << withCrc("2C0141")
                            << QStringList{ok, "Edit2 300"};
    // The row name gives the raw brightness byte as 5 and the position shown as 2.
    QTest::newRow("GetBright 5 -> 2")
        << TListComand::GetBright << withCrc("01004305") << QStringList{ok, "TrackBar1 2"};
    QTest::newRow("GetPar 173.2 V") << TListComand::GetPar << withCrc("010041432D3333010200")
                                    << QStringList{ok, "ei1 0 Edit7 173.2"};
    // A unit byte of 0 yields unit index -1 on the view, with the scale shown as 100.
    QTest::newRow("GetPar unit 0") << TListComand::GetPar << withCrc("01004142C80000000300")
                                   << QStringList{ok, "ei1 -1 Edit7 100"};
    // The factory number is shown as the two-digit year followed by the serial, padded to four
    // digits (0042) when shorter and kept whole (12345) when longer; year 5 is shown as 2005, and
    // the last field shows 3.
    QTest::newRow("GetYear") << TListComand::GetYear
                             << withCrc("0100440500"
                                        "2A03")
                             << QStringList{ok, "Edit3 050042 Edit4 2005 Edit5 3"};
    QTest::newRow("GetYear serial 12345") << TListComand::GetYear
                                          << withCrc("010044053039"
                                                     "03")
                                          << QStringList{ok, "Edit3 0512345 Edit4 2005 Edit5 3"};
    // The setpoint byte is read as signed: 136 becomes 136 - 256 = -120, and 255 in the next row
    // becomes -1.
    QTest::newRow("GetUst1 136") << TListComand::GetUst1 << withCrc("01004688")
                                 << QStringList{ok, "setpoint1 -120"};
    QTest::newRow("GetUst2 255") << TListComand::GetUst2 << withCrc("010047FF")
                                 << QStringList{ok, "setpoint2 -1"};
    QTest::newRow("GetMode") << TListComand::GetMode << withCrc("01006101")
                             << QStringList{ok, "ComboBox1 1"};
    // ABC plus 61 padding bytes makes 64 text bytes, as do the six bytes plus 58 zeros of the
    // Windows-1251 row. Trailing spaces are kept, while a zero byte ends the text.
    const QByteArray abc = QByteArray("ABC").toHex();
    QTest::newRow("GetInfo trailing spaces")
        << TListComand::GetInfo << withCrc("010045" + abc + QByteArray(61, ' ').toHex())
        << QStringList{ok, "Edit9 [ABC" + QString(61, ' ') + "]"};
    QTest::newRow("GetInfo ends at a zero")
        << TListComand::GetInfo << withCrc("010045" + abc + QByteArray(61, 0).toHex())
        << QStringList{ok, "Edit9 [ABC]"};
    // The text bytes are decoded as Windows-1251, which gives the Cyrillic word expected.
    QTest::newRow("GetInfo Windows-1251")
        << TListComand::GetInfo
        << withCrc("010045" + QByteArray("CFF0E8E1EEF0") + QByteArray(58, 0).toHex())
        << QStringList{ok, "Edit9 [Прибор]"};
    // A write acknowledgement decodes to nothing but the success status.
    QTest::newRow("write acknowledged")
        << TListComand::SetBright << withCrc("01000300") << QStringList{ok};
}

void ReplyInterpreterTest::decodesRepliesForTheParametersPage()
{
    QFETCH(TListComand, command);
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, shown);
    Setup setup;
    setup.reply(command, frame);
    QCOMPARE(setup.view.log, shown);
}

// Each row gives the state when a reply with a bad checksum arrives, whether the engine shows a
// message box, and the state and protocol expected after. SavedProtocol is set to Modbus, so only
// the discovery row, which restores it, expects Modbus; the other rows keep the native mode the
// fixture starts in.
void ReplyInterpreterTest::checksumErrorIsReportedByState_data()
{
    QTest::addColumn<ExchangeState>("state");
    QTest::addColumn<bool>("boxed");
    QTest::addColumn<ExchangeState>("stateAfter");
    QTest::addColumn<uint8_t>("protocolAfter");

    QTest::newRow("Idle") << ExchangeState::Idle << true << ExchangeState::Idle << kProtocolNative;
    QTest::newRow("Polling counts")
        << ExchangeState::Polling << false << ExchangeState::Polling << kProtocolNative;
    QTest::newRow("discovery ends, protocol restored")
        << ExchangeState::DiscoverNative << true << ExchangeState::Idle << kProtocolModbus;
    QTest::newRow("factory write ends")
        << ExchangeState::NumberThenYear << true << ExchangeState::Idle << kProtocolNative;
}

void ReplyInterpreterTest::checksumErrorIsReportedByState()
{
    QFETCH(ExchangeState, state);
    QFETCH(bool, boxed);
    QFETCH(ExchangeState, stateAfter);
    QFETCH(uint8_t, protocolAfter);
    Setup setup;
    setup.line.data.exchangeState = state;
    setup.line.data.SavedProtocol = kProtocolModbus;
    // Byte 3 is changed after the CRC was computed, so the CRC no longer matches the data.
    QByteArray frame = withCrc("01004302");
    frame[3] = 3;
    setup.reply(TListComand::GetBright, frame);
    // Reported by the exchange's steps, as any bad reply is; nothing of it is decoded.
    QVERIFY(setup.view.log.isEmpty());
    QCOMPARE(setup.line.data.exchangeState, stateAfter);
    QCOMPARE(setup.line.data.ProtocolMode, protocolAfter);
    // Outside polling, the error goes to the status line and to a box. While polling, it is
    // counted instead, the count is shown with the status, readings 1 to 3 are cleared and no box
    // appears.
    if (boxed) {
        QCOMPARE(setup.line.view.statuses, QStringList{ExchangeTexts::checksumError()});
        QCOMPARE(setup.line.view.errors, QStringList{ExchangeTexts::checksumErrorBox()});
    } else {
        QCOMPARE(setup.line.data.CrcErrorCount, 1);
        QCOMPARE(setup.line.view.statuses,
                 QStringList{ExchangeTexts::counted(ExchangeTexts::checksumError(), 1)});
        QCOMPARE(setup.line.view.cleared, (QList<int>{1, 2, 3}));
        QVERIFY(setup.line.view.errors.isEmpty());
    }
}

// During Modbus discovery, a native reply to GetTypeProt reports the found address 42 with
// protocol KS. The mode switches to native, the query address becomes 42 and discovery ends in
// Idle. The title is updated and the protocol switch button is enabled.
void ReplyInterpreterTest::discoveryResultAndProtocolSwitch()
{
    Setup setup;
    ExchangeData &data = setup.line.data;
    data.exchangeState = ExchangeState::DiscoverModbus;
    data.ProtocolMode = kProtocolModbus;
    setup.reply(TListComand::GetTypeProt, withCrc("2A00FF0000"));
    QCOMPARE(setup.view.log, (QStringList{"status " + ExchangeTexts::success(),
                                          "status Сетевой адрес найденого прибора: 42    "
                                          "Протокол: KS",
                                          "title", "EditAdr 42", "BitBtn23 on"}));
    QCOMPARE(data.ProtocolMode, kProtocolNative);
    QCOMPARE(data.CurrentQuery.Adr, uint16_t(42));
    QCOMPARE(data.exchangeState, ExchangeState::Idle);

    setup.view.log.clear();
    // A SetTypeProt acknowledgement switches back to Modbus and disables the button; mid(1) skips
    // the leading success status.
    setup.reply(TListComand::SetTypeProt, withCrc("0000FE00"));
    QCOMPARE(data.ProtocolMode, kProtocolModbus);
    QCOMPARE(setup.view.log.mid(1), (QStringList{"title", "BitBtn23 off"}));
}

// Rows check status codes carried in native replies: protocol mode, command and state before, the
// frame, the view lines expected and the state after.
void ReplyInterpreterTest::nativeStatusCodes_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<ExchangeState>("state");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<ExchangeState>("stateAfter");

    const QString ok = "status " + ExchangeTexts::success();
    const QStringList locked{ok, "status " + ExchangeTexts::numberLocked(),
                             "error " + ExchangeTexts::numberLocked()};
    const QString noSuch = ExchangeTexts::noSuchParameter();
    QTest::newRow("SetYear refused")
        << kProtocolNative << TListComand::SetYear << ExchangeState::Idle << withCrc("01000F0A")
        << locked << ExchangeState::Idle;
    // In Modbus mode, the same refusing frame shows only success, because the native status is not
    // read.
    QTest::newRow("SetYear in Modbus mode: no status")
        << kProtocolModbus << TListComand::SetYear << ExchangeState::Idle << withCrc("01000F0A")
        << QStringList{ok} << ExchangeState::Idle;
    // While descriptions load, a missing parameter ends the setup in Idle.
    QTest::newRow("GetPar no such parameter ends the setup")
        << kProtocolNative << TListComand::GetPar << ExchangeState::LoadingDescriptions
        << withCrc("01004100000000000002") << QStringList{ok, "status " + noSuch, "error " + noSuch}
        << ExchangeState::Idle;
    // While polling, the value is still drawn before the missing-parameter messages, and polling
    // goes on.
    QTest::newRow("GetVal no such parameter still draws")
        << kProtocolNative << TListComand::GetVal << ExchangeState::Polling
        << withCrc("0100403FC0000002")
        << QStringList{ok, "reading 1 d2 1.5", "status " + noSuch, "error " + noSuch}
        << ExchangeState::Polling;
}

void ReplyInterpreterTest::nativeStatusCodes()
{
    QFETCH(uint8_t, protocol);
    QFETCH(TListComand, command);
    QFETCH(ExchangeState, state);
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, shown);
    QFETCH(ExchangeState, stateAfter);
    Setup setup;
    ExchangeData &data = setup.line.data;
    data.ProtocolMode = protocol;
    data.exchangeState = state;
    // CurrentParam counts from 1 while ParamFormat counts from 0, so parameter 1 takes its decimal
    // code 2 from index 0, and the GetVal row shows it as d2.
    data.CurrentParam = 1;
    data.ParamEnabled = {true, false, false};
    data.ParamFormat[0].DecimalCode = 2;
    setup.reply(command, frame);
    QCOMPARE(setup.view.log, shown);
    QCOMPARE(data.exchangeState, stateAfter);
}

// When the number write is acknowledged in the NumberThenYear state, the engine at once sends
// SetYearMB with yearAfterNumber, and the exchange returns to Idle.
void ReplyInterpreterTest::factoryNumberOverModbusWritesTheYearNext()
{
    Setup setup;
    ExchangeData &data = setup.line.data;
    data.ProtocolMode = kProtocolModbus;
    data.exchangeState = ExchangeState::NumberThenYear;
    data.yearAfterNumber = 17;
    setup.reply(TListComand::SetNumberOfProduce, withCrc("01003100"));
    QCOMPARE(data.exchangeState, ExchangeState::Idle);
    QCOMPARE(data.CurrentQuery.FName, TListComand::SetYearMB);
    // Register 1010 := 17.
    QCOMPARE(setup.line.takeReceived(), withCrc("010603F20011"));

    // The year is the one the write was given, whatever the page shows meanwhile.
    data.exchangeState = ExchangeState::NumberThenYear;
    // Changing yearAfterNumber to 24 before the second acknowledgement changes the value written,
    // while the view still gets only the success status.
    data.yearAfterNumber = 24;
    setup.view.log.clear();
    setup.reply(TListComand::SetNumberOfProduce, withCrc("01003100"));
    QCOMPARE(setup.view.log, QStringList{"status " + ExchangeTexts::success()});
    QCOMPARE(setup.line.takeReceived(), withCrc("010603F20018"));
    QCOMPARE(data.exchangeState, ExchangeState::Idle);
}

// Descriptions load for parameters 1 and 3 only. The reply for 1 makes the engine ask for 3,
// skipping the disabled 2, and the reply for 3 starts polling at parameter 1. Units go to Label1
// and Label3, and each description's decimal code is stored in ParamFormat at index param - 1.
void ReplyInterpreterTest::readingsSetupThenPolling()
{
    Setup setup;
    ExchangeData &data = setup.line.data;
    data.ProtocolMode = kProtocolNative;
    data.exchangeState = ExchangeState::LoadingDescriptions;
    data.ParamEnabled = {true, false, true};
    data.CurrentParam = 1;

    setup.reply(TListComand::GetPar, withCrc("01004143480000"
                                             "0102"
                                             "00"));
    QCOMPARE(setup.line.takeReceived(), withCrc("01004103"));
    QCOMPARE(data.CurrentParam, uint8_t(3));
    setup.reply(TListComand::GetPar, withCrc("01004143480000"
                                             "0D01"
                                             "00"));
    // With the last enabled description in, the next request is GetVal for parameter 1, and the
    // state turns to Polling.
    QCOMPARE(setup.line.takeReceived(), withCrc("01004001"));
    QCOMPARE(data.exchangeState, ExchangeState::Polling);
    QCOMPARE(data.CurrentParam, uint8_t(1));
    QCOMPARE(setup.view.log.filter("Label"), (QStringList{"Label1 V", "Label3 Hz"}));
    // Parameter 3 sits at index 2.
    QCOMPARE(data.ParamFormat[2].DecimalCode, uint8_t(1));
    // The reply that starts the polling is not listed in the memo.
    QCOMPARE(setup.view.memo.count("  "), 1);

    // The reading of parameter 1 uses decimal code 2, taken from its description.
    setup.reply(TListComand::GetVal, withCrc("010040"
                                             "42C80000"
                                             "00"));
    QCOMPARE(setup.view.log.last(), QStringLiteral("reading 1 d2 100"));
    // The next poll follows after the polling interval.
    QTRY_VERIFY(setup.line.received().startsWith(withCrc("01004003")));
}

// A reading is drawn only after the repeat timer has been started for the next poll, with the
// interval taken from the fixture's view. The hook records the timer's state at the moment the
// view gets the reading.
void ReplyInterpreterTest::nextPollIsArmedBeforeTheReadingIsDrawn()
{
    Setup setup;
    setup.line.data.exchangeState = ExchangeState::Polling;
    setup.line.data.ParamEnabled = {true, true, true};
    setup.line.data.CurrentParam = 2;
    // The engine takes the interval from its own readings view.
    setup.line.view.interval = 40;
    // The timer is looked up by object name among the engine's children, and the test stops at
    // once if it is not found.
    const auto *repeat = setup.line.engine->findChild<FineTimer *>(QStringLiteral("TimerRepeat"));
    QVERIFY(repeat);
    QStringList timerWhenDrawn;
    setup.view.onReading = [&] {
        timerWhenDrawn << QString("active %1 interval %2")
                              .arg(repeat->isActive())
                              .arg(repeat->interval().count());
    };

    setup.reply(TListComand::GetVal, withCrc("010040"
                                             "42C80000"
                                             "00"));
    // Parameter 2 was current, and its format was left at decimal code 0.
    QCOMPARE(setup.view.log.last(), QStringLiteral("reading 2 d0 100"));
    // The 40 set on the view appears as 40000000 in the timer's interval count, a unit one million
    // times finer.
    QCOMPARE(timerWhenDrawn, QStringList{"active 1 interval 40000000"});
}

// Each reply byte, CRC included, is listed in decimal on its own memo line, and a line of two
// spaces closes the reply. Four data bytes plus two CRC bytes make the six numbers.
void ReplyInterpreterTest::memoListsTheReplyBytes()
{
    Setup setup;
    setup.reply(TListComand::GetBright, withCrc("01004302"));
    QCOMPARE(setup.view.memo, (QStringList{"1", "0", "67", "2", "177", "41", "  "}));
}

// The number of decimals is 3 minus the code: 0 gives three (1.500), 1 gives two (-0.25), 2 gives
// one (173.2) and 3 gives none (1000). Codes above 3 also give none, so 12.75 rounds to 13. At
// most eight significant digits are kept, so 1234567.875 becomes 1234567.9 before padding to
// 1234567.900.
void ReplyInterpreterTest::formatsTheScale_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimalCode");
    QTest::addColumn<QString>("text");
    // The value passes through float, so the formatter must round away the float's extra digits to
    // show 173.2.
    QTest::newRow("173.2 d2") << double(173.2f) << 2 << "173.2";
    QTest::newRow("1000 d3") << 1000.0 << 3 << "1000";
    QTest::newRow("1.5 d0") << 1.5 << 0 << "1.500";
    QTest::newRow("code above 3: no decimals") << 12.75 << 7 << "13";
    QTest::newRow("eight significant digits") << 1234567.875 << 0 << "1234567.900";
    QTest::newRow("negative") << -0.25 << 1 << "-0.25";
}

void ReplyInterpreterTest::formatsTheScale()
{
    QFETCH(double, value);
    QFETCH(int, decimalCode);
    QFETCH(QString, text);
    QCOMPARE(ReplyInterpreter::formatScale(value, uint8_t(decimalCode)), text);
}

QTEST_MAIN(ReplyInterpreterTest)
#include "tst_replyinterpreter.moc"
