/*
 * Tests the TransactionResult that a SimulatedLine yields for each completed exchange: the
 * command, its LineOutcome, any Modbus exception code, the failure text the operator was shown and
 * the decoded values. SimulatedLine runs the engine against a simulated device built from a
 * DeviceState, in native or Modbus protocol. ask makes one request and returns its result, while
 * next returns the result of the engine's next transaction, such as a poll or the second step of a
 * two-step write. A reply fills only the value field its command asks for, and continued marks a
 * result whose operation has another step.
 */
#include "cp1251.h"
#include "enginefixture.h"
#include "exchangetexts.h"
#include "framehex.h"
#include "simulatedline.h"

#include <QSignalSpy>
#include <QTest>

using framehex::bytes;

// Registers DeviceState and LineOutcome so they can serve as QTest data columns.
Q_DECLARE_METATYPE(DeviceState)
Q_DECLARE_METATYPE(LineOutcome)

class TransactionResultTest : public QObject
{
    Q_OBJECT

private slots:
    void settingsComeAsTheDeviceHoldsThem_data();
    void settingsComeAsTheDeviceHoldsThem();
    void aReadingComesAsItsNumber();
    void failuresComeWithTheirOutcomeAndWhatTheOperatorWasTold_data();
    void failuresComeWithTheirOutcomeAndWhatTheOperatorWasTold();
    void aTwoStepWriteEndsWithItsSecondTransaction();
    void aRequestNotSentSaysWhy();
};

// Each setting must decode the same way over both protocols.
void TransactionResultTest::settingsComeAsTheDeviceHoldsThem_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("native") << kProtocolNative;
    QTest::newRow("modbus") << kProtocolModbus;
}

void TransactionResultTest::settingsComeAsTheDeviceHoldsThem()
{
    QFETCH(uint8_t, protocol);
    DeviceState state;
    state.address = 12;
    state.brightness = 2;
    state.setpoint2 = -70;
    state.year = 19;
    state.serialNumber = 4321;
    state.parameterCount = 2;
    // The info text goes in as Windows-1251 bytes padded with spaces to kInfoTextLength and must
    // come back as the same text, padded the same way.
    state.info = encodeCp1251(QStringLiteral("Насосная №2")).leftJustified(kInfoTextLength, ' ');
    SimulatedLine line(protocol, state);

    const TransactionResult brightness = line.ask(TListComand::GetBright);
    QCOMPARE(brightness.command, TListComand::GetBright);
    QCOMPARE(brightness.outcome, LineOutcome::Good);
    QVERIFY(brightness.failure.isEmpty());
    // continued is false because a read is a single transaction.
    QVERIFY(!brightness.continued);
    QCOMPARE(brightness.values.brightness, std::optional<int>(2));
    // A reply fills only what its command asks for.
    QVERIFY(!brightness.values.setpoint && !brightness.values.identity);

    QCOMPARE(line.ask(TListComand::GetPar, {2}).values.parameter,
             std::optional<ParameterSetting>(ParameterSetting{5.0f, 2, 0}));
    QCOMPARE(line.ask(TListComand::GetUst2).values.setpoint, std::optional<int>(-70));
    QCOMPARE(line.ask(TListComand::GetAdr).values.address, std::optional<int>(12));
    QCOMPARE(line.ask(TListComand::GetInfo).values.info,
             std::optional<QString>(QStringLiteral("Насосная №2").leftJustified(kInfoTextLength)));
    const std::optional<FactoryIdentity> identity = line.ask(TListComand::GetYear).values.identity;
    QVERIFY(identity);
    QCOMPARE(identity->serial, 4321);
    // The device holds the year as 19, and the result gives the full 2019.
    QCOMPARE(identity->year, 2019);
    QCOMPARE(identity->parameterCount, 2);
}

// With only parameter 2 enabled, the engine's first transaction loads its description and the
// second polls it.
void TransactionResultTest::aReadingComesAsItsNumber()
{
    SimulatedLine line(kProtocolModbus);
    line.engine().startReadings({false, true, false});
    // The description of parameter 2 first, then its readings.
    QVERIFY(!line.next().values.reading);
    const TransactionResult polled = line.next();
    // Readings are stopped right after the poll so that no further polls are sent.
    line.engine().stopReadings();
    QCOMPARE(polled.command, TListComand::GetVal);
    QVERIFY(polled.values.reading);
    QCOMPARE(polled.values.reading->param, 2);
    // The cast to float is there because QCOMPARE needs both sides to be of one type.
    QCOMPARE(float(polled.values.reading->value), IndicatorDevice::readingAt(2, 0));
}

// Rows give the protocol, device state, whether the device stays silent, the command and its
// request bytes, then the outcome, Modbus exception code and failure text expected. refusing
// builds a device whose refusalCode is set to the given code.
void TransactionResultTest::failuresComeWithTheirOutcomeAndWhatTheOperatorWasTold_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<DeviceState>("state");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<QByteArray>("pushed");
    QTest::addColumn<LineOutcome>("outcome");
    QTest::addColumn<int>("exceptionCode");
    QTest::addColumn<QString>("failure");

    const auto refusing = [](uint8_t code) {
        DeviceState state;
        state.refusalCode = code;
        return state;
    };
    QTest::newRow("modbus: bad value")
        << kProtocolModbus << refusing(3) << false << TListComand::SetBright << bytes("01")
        << LineOutcome::ModbusException << 3 << ExchangeTexts::badParameterValue();
    QTest::newRow("modbus: no such parameter")
        << kProtocolModbus << refusing(2) << false << TListComand::GetPar << bytes("01")
        << LineOutcome::ModbusException << 2 << ExchangeTexts::noSuchParameter();
    QTest::newRow("modbus: write protected")
        << kProtocolModbus << refusing(70) << false << TListComand::SetUst1 << bytes("0A")
        << LineOutcome::ModbusException << 70 << ExchangeTexts::hardwareProtection();
    // An exception without a text of its own is shown nowhere: the code says what it was.
    QTest::newRow("modbus: device failure")
        << kProtocolModbus << refusing(4) << false << TListComand::GetBright << QByteArray()
        << LineOutcome::ModbusException << 4 << QString();

    DeviceState oneParameter;
    oneParameter.parameterCount = 1;
    // A native refusal arrives in a well-formed reply, so the outcome stays Good with exception
    // code 0, and only the failure text tells what went wrong.
    QTest::newRow("native: no such parameter")
        << kProtocolNative << oneParameter << false << TListComand::GetPar << bytes("03")
        << LineOutcome::Good << 0 << ExchangeTexts::noSuchParameter();
    DeviceState locked;
    locked.factoryNumberLocked = true;
    QTest::newRow("native: number locked")
        << kProtocolNative << locked << false << TListComand::SetYear << bytes("11002A")
        << LineOutcome::Good << 0 << ExchangeTexts::numberLocked();
    // A silent device gives NoReply together with the no-reply text.
    QTest::newRow("native: silent")
        << kProtocolNative << DeviceState() << true << TListComand::GetBright << QByteArray()
        << LineOutcome::NoReply << 0 << ExchangeTexts::noReply();
}

void TransactionResultTest::failuresComeWithTheirOutcomeAndWhatTheOperatorWasTold()
{
    QFETCH(uint8_t, protocol);
    QFETCH(DeviceState, state);
    QFETCH(bool, silent);
    QFETCH(TListComand, command);
    QFETCH(QByteArray, pushed);
    QFETCH(LineOutcome, outcome);
    QFETCH(int, exceptionCode);
    QFETCH(QString, failure);

    SimulatedLine line(protocol, state);
    line.simulator.setSilent(silent);
    // The pushed bytes become the request's argument list.
    const TransactionResult result = line.ask(command, {pushed.begin(), pushed.end()});
    QCOMPARE(result.command, command);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(int(result.exceptionCode), exceptionCode);
    QCOMPARE(result.failure, failure);
    // A non-empty failure text is also shown once as an error; an empty one shows nothing.
    QCOMPARE(line.line->view.errors, failure.isEmpty() ? QStringList() : QStringList{failure});
}

// writeFactoryNumber(17, 42) makes two transactions. The number write comes first, marked
// continued, and the SetYearMB write ends the operation; afterwards the device holds serial 42 and
// year 17.
void TransactionResultTest::aTwoStepWriteEndsWithItsSecondTransaction()
{
    SimulatedLine line(kProtocolModbus);
    line.engine().writeFactoryNumber(17, 42);
    const TransactionResult number = line.next();
    QCOMPARE(number.command, TListComand::SetNumberOfProduce);
    QVERIFY(number.continued);
    const TransactionResult year = line.next();
    QCOMPARE(year.command, TListComand::SetYearMB);
    QVERIFY(!year.continued);
    QCOMPARE(line.simulator.state().serialNumber, 42);
    QCOMPARE(line.simulator.state().year, 17);
}

// GetMode has no Modbus form, so in Modbus mode the engine refuses it at once: requestRefused
// fires once, before request returns, carrying the reason, and no reply is awaited.
void TransactionResultTest::aRequestNotSentSaysWhy()
{
    SimulatedLine line(kProtocolModbus);
    QSignalSpy refused(line.line->engine.get(), &ExchangeEngine::requestRefused);
    line.engine().request(TListComand::GetMode);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), ExchangeTexts::noModbusForm());
    QVERIFY(!line.engine().data().AwaitingReply);
    // Waiting 100 ms shows that no transaction result follows the refusal.
    QTest::qWait(100);
    QCOMPARE(line.done->count(), 0);
}

QTEST_MAIN(TransactionResultTest)
#include "tst_transactionresult.moc"
