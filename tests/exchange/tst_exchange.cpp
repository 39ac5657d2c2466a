/*
 * Drives the exchange engine through an EngineFixture. The test sends requests with line.send and
 * plays the device by writing bytes to line.peer. It then checks what line.view recorded (replies,
 * error boxes, statuses, cleared rows) and the counters and exchangeState in line.data. The cases
 * cover how replies are assembled and when they time out in each state, Modbus five-byte exception
 * frames and refusals of foreign replies, the polling order and timing, protocol discovery and
 * restoring the protocol afterwards, halting, and requests that overlap. Two further cases check a
 * round trip against IndicatorSimulator, and the cancel and shutdown behaviour of MainThreadCaller
 * and the engine. Frames are written as hex through framehex, and every wait is a QTRY macro
 * bounded by kSettleMs or a multiple of it.
 */
#include "enginefixture.h"
#include "exchangetexts.h"
#include "framehex.h"
#include "mainthreadcaller.h"
#include "simulator.h"

#include <QTest>

#include <thread>

using framehex::bytes;
using framehex::withCrc;

// Lets ExchangeState be stored in QTest data columns.
Q_DECLARE_METATYPE(ExchangeState)

namespace {

// Long enough for a reply time-out and its handling on a busy machine.
constexpr int kSettleMs = 2000;

// The whole reply expected for GetBright; most tests feed it to the engine and expect it in
// view.replies unchanged.
const QByteArray kBrightReply = withCrc("01004302");

} // namespace

class ExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void replyInPiecesWakesTheWorkerOnce();
    void replyOneByteShortTimesOutAndTheNextRequestWorks();
    void extraBytesAreNotDecoded();
    void fiveBytesInModbusMode_data();
    void fiveBytesInModbusMode();
    void replyFromAnotherUnitOrFunctionIsRefusedWithItsAddress_data();
    void replyFromAnotherUnitOrFunctionIsRefusedWithItsAddress();
    void timeoutInEachState_data();
    void timeoutInEachState();
    void pollingWithoutRepliesCountsBlanksAndGoesOn();
    void pollingIntervalRunsFromTheEndOfTheTransaction();
    void discoveryFallsBackToModbusAndRestoresTheProtocol();
    void discoveryAnsweredByFiveOrdinaryBytesEndsIt();
    void haltingOrInterruptingADiscoveryRestoresTheProtocol();
    void haltWhileAwaitingStillDecodesALateReply();
    void requestSentWhileAPassRunsIsNotLost();
    void roundTripWithTheSimulator_data();
    void roundTripWithTheSimulator();
    void cancelledStepNeverRunsAndTheWorkerReturns();
    void engineEndsRightAfterAWakeUp();
};

void ExchangeTest::replyInPiecesWakesTheWorkerOnce()
{
    EngineFixture line;
    line.send(TListComand::GetBright);
    // The request goes out at once and exactly as encoded.
    QCOMPARE(line.takeReceived(), withCrc("010043"));
    // Three pieces 200 ms apart: only the restart on each piece keeps the request alive.
    for (int piece = 0; piece < 3; ++piece) {
        // Two bytes at a time, at offsets 0, 2 and 4.
        line.peer.write(kBrightReply.mid(piece * 2, 2));
        QTest::qWait(200);
    }
    QTRY_COMPARE(line.view.replies, QByteArrayList{kBrightReply});
    // Longer than a reply time-out, so a second delivery or a late error would show up.
    QTest::qWait(600);
    QCOMPARE(line.view.replies.size(), 1);
    QVERIFY(line.view.errors.isEmpty());
}

void ExchangeTest::replyOneByteShortTimesOutAndTheNextRequestWorks()
{
    EngineFixture line;
    line.send(TListComand::GetBright);
    // Five bytes: one short of the whole reply.
    line.peer.write(kBrightReply.left(5));
    QTRY_COMPARE_WITH_TIMEOUT(line.view.errors, QStringList{ExchangeTexts::noReply()}, kSettleMs);
    QCOMPARE(line.view.statuses, QStringList{ExchangeTexts::noReply()});
    QVERIFY(line.view.replies.isEmpty());

    // The partial bytes are purged by the next request.
    line.send(TListComand::GetBright);
    line.peer.write(kBrightReply);
    QTRY_COMPARE(line.view.replies, QByteArrayList{kBrightReply});
}

void ExchangeTest::extraBytesAreNotDecoded()
{
    EngineFixture line;
    line.send(TListComand::GetBright);
    // Trailing bytes after a whole reply produce no second reply.
    line.peer.write(kBrightReply + bytes("AABBCC"));
    QTRY_COMPARE(line.view.replies, QByteArrayList{kBrightReply});
}

void ExchangeTest::fiveBytesInModbusMode_data()
{
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<ExchangeState>("stateAfter");
    // An exception reply with a good CRC is whole at its fifth byte; the rest wait for the
    // time-out.
    QTest::addColumn<bool>("wholeAtFifthByte");

    const QStringList noReply{ExchangeTexts::noReply()};
    const QStringList badReply{ExchangeTexts::checksumError()};
    // Each row gives the command, the frame written back, the expected error text, the state
    // after, and whether the frame is whole at its fifth byte.
    QTest::newRow("exception 2 to GetPar")
        << TListComand::GetPar << bytes("018302C0F1")
        << QStringList{ExchangeTexts::noSuchParameter()} << ExchangeState::Idle << true;
    QTest::newRow("exception 2 to GetVal: counted, polling goes on")
        << TListComand::GetVal << bytes("018302C0F1")
        << QStringList{ExchangeTexts::modbusException(2)} << ExchangeState::Polling << true;
    QTest::newRow("exception 4 to GetVal: counted, polling goes on")
        << TListComand::GetVal << withCrc("018304")
        << QStringList{ExchangeTexts::modbusException(4)} << ExchangeState::Polling << true;
    QTest::newRow("exception 3") << TListComand::GetVal << withCrc("018303")
                                 << QStringList{ExchangeTexts::badParameterValue()}
                                 << ExchangeState::Idle << true;
    QTest::newRow("exception 70") << TListComand::GetVal << withCrc("018346")
                                  << QStringList{ExchangeTexts::hardwareProtection()}
                                  << ExchangeState::Idle << true;
    // Refused once the time-out has passed with no answer from the unit asked.
    QTest::newRow("exception from another slave: refused")
        << TListComand::GetPar << withCrc("028302") << QStringList{ExchangeTexts::otherDevice(2)}
        << ExchangeState::Polling << false;
    QTest::newRow("exception to another function: refused")
        << TListComand::GetPar << withCrc("018602") << QStringList{ExchangeTexts::otherDevice(1)}
        << ExchangeState::Polling << false;
    QTest::newRow("exception with a bad CRC: a bad reply")
        << TListComand::GetPar << bytes("018302C0F0") << badReply << ExchangeState::Polling
        << false;
    QTest::newRow("five bytes with a normal function: counted, polling goes on")
        << TListComand::GetVal << withCrc("010302") << QStringList{ExchangeTexts::shortReply()}
        << ExchangeState::Polling << false;
    QTest::newRow("six bytes: no reply")
        << TListComand::GetPar << withCrc("01830200") << noReply << ExchangeState::Polling << false;
}

void ExchangeTest::fiveBytesInModbusMode()
{
    QFETCH(TListComand, command);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, errors);
    QFETCH(ExchangeState, stateAfter);
    QFETCH(bool, wholeAtFifthByte);

    EngineFixture line;
    line.view.interval = 0; // one transaction: no next poll
    line.data.ProtocolMode = kProtocolModbus;
    line.data.exchangeState = ExchangeState::Polling;
    // Far beyond the waits below: a reply taken in time was taken without the time-out.
    if (wholeAtFifthByte)
        line.engine->setReplyTimeout(600'000);
    line.send(command, bytes("01"));
    line.peer.write(reply);
    // A polling failure is reported as a counted status; otherwise it appears as an error box.
    if (stateAfter == ExchangeState::Polling) {
        // While polling a failed reading is counted and the rows blanked, not boxed.
        QTRY_COMPARE_WITH_TIMEOUT(line.view.statuses,
                                  QStringList{ExchangeTexts::counted(errors[0], 1)}, kSettleMs);
        // Rows 1 to 3 are the ones a failed poll blanks.
        QCOMPARE(line.view.cleared, (QList<int>{1, 2, 3}));
        QVERIFY(line.view.errors.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(line.view.errors, errors, kSettleMs);
    }
    QVERIFY(line.view.replies.isEmpty());
    QCOMPARE(line.data.exchangeState, stateAfter);
    // Only the row with a bad CRC adds to CrcErrorCount.
    QCOMPARE(line.data.CrcErrorCount, errors[0] == ExchangeTexts::checksumError() ? 1 : 0);
}

// Each row gives the protocol, the state, the frame written back and the address the refusal must
// name.
void ExchangeTest::replyFromAnotherUnitOrFunctionIsRefusedWithItsAddress_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<ExchangeState>("state");
    QTest::addColumn<QByteArray>("reply"); // to GetBright for address 1
    QTest::addColumn<int>("from");

    QTest::newRow("native, another address, polling")
        << kProtocolNative << ExchangeState::Polling << withCrc("02004302") << 2;
    QTest::newRow("native, another address")
        << kProtocolNative << ExchangeState::Idle << withCrc("01014302") << 257;
    QTest::newRow("native, another code")
        << kProtocolNative << ExchangeState::Idle << withCrc("01004402") << 1;
    QTest::newRow("Modbus, another slave, polling")
        << kProtocolModbus << ExchangeState::Polling << withCrc("0D03020002") << 13;
    QTest::newRow("Modbus, another function")
        << kProtocolModbus << ExchangeState::Idle << withCrc("0104020002") << 1;
    QTest::newRow("Modbus, after noise and the echo")
        << kProtocolModbus << ExchangeState::Idle
        << bytes("A5") + withCrc("010303EE0001") + withCrc("0D03020002") << 13;
}

// Not a checksum error: the line carried it intact. The error counts as a missed reply.
void ExchangeTest::replyFromAnotherUnitOrFunctionIsRefusedWithItsAddress()
{
    QFETCH(uint8_t, protocol);
    QFETCH(ExchangeState, state);
    QFETCH(QByteArray, reply);
    QFETCH(int, from);
    const QString refused = ExchangeTexts::otherDevice(from);

    EngineFixture line;
    line.view.interval = 0;
    line.data.ProtocolMode = protocol;
    line.data.exchangeState = state;
    line.send(TListComand::GetBright);
    line.peer.write(reply);
    // While polling, the refusal counts as a missed reply and no box appears; in any other state
    // it shows both a box and a status.
    if (state == ExchangeState::Polling) {
        QTRY_COMPARE_WITH_TIMEOUT(line.data.NoReplyCount, 1, kSettleMs);
        QCOMPARE(line.view.statuses, QStringList{ExchangeTexts::counted(refused, 1)});
        QVERIFY(line.view.errors.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(line.view.errors, QStringList{refused}, kSettleMs);
        QCOMPARE(line.view.statuses, QStringList{refused});
    }
    QVERIFY(line.view.replies.isEmpty());
    // The frame arrived intact, so it does not count as a checksum error.
    QCOMPARE(line.data.CrcErrorCount, 0);
    QCOMPARE(line.data.exchangeState, state);
}

// Rows give the state before and after a time-out, and whether the time-out shows an error box.
void ExchangeTest::timeoutInEachState_data()
{
    QTest::addColumn<ExchangeState>("state");
    QTest::addColumn<ExchangeState>("stateAfter");
    QTest::addColumn<bool>("errorBox");

    QTest::newRow("Idle") << ExchangeState::Idle << ExchangeState::Idle << true;
    QTest::newRow("LoadingDescriptions stays waiting")
        << ExchangeState::LoadingDescriptions << ExchangeState::LoadingDescriptions << true;
    QTest::newRow("NumberThenYear ends the two-step write")
        << ExchangeState::NumberThenYear << ExchangeState::Idle << true;
    QTest::newRow("Polling counts without a box")
        << ExchangeState::Polling << ExchangeState::Polling << false;
    QTest::newRow("DiscoverModbus ends the discovery")
        << ExchangeState::DiscoverModbus << ExchangeState::Idle << true;
}

void ExchangeTest::timeoutInEachState()
{
    QFETCH(ExchangeState, state);
    QFETCH(ExchangeState, stateAfter);
    QFETCH(bool, errorBox);

    EngineFixture line;
    line.data.exchangeState = state;
    line.send(TListComand::GetBright);
    // The first status marks that the time-out has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(!line.view.statuses.isEmpty(), kSettleMs);
    QCOMPARE(line.view.errors.size(), errorBox ? 1 : 0);
    QCOMPARE(line.data.exchangeState, stateAfter);
    // NoReplyCount only rises in the one case that shows no box.
    QCOMPARE(line.data.NoReplyCount, errorBox ? 0 : 1);
}

void ExchangeTest::pollingWithoutRepliesCountsBlanksAndGoesOn()
{
    EngineFixture line;
    // Parameter 2 is disabled, so the second poll must skip it.
    line.data.ParamEnabled = {true, false, true};
    line.data.CurrentParam = 1;
    line.data.exchangeState = ExchangeState::Polling;
    line.send(TListComand::GetVal, bytes("01"));

    // Two time-outs and the interval between them must fit, hence three settle periods.
    QTRY_COMPARE_WITH_TIMEOUT(line.data.NoReplyCount, 2, 3 * kSettleMs);
    QCOMPARE(line.view.statuses.mid(0, 2),
             (QStringList{ExchangeTexts::counted(ExchangeTexts::noReply(), 1),
                          ExchangeTexts::counted(ExchangeTexts::noReply(), 2)}));
    // Only the first three cleared rows are checked; later polls may add more.
    QCOMPARE(line.view.cleared.mid(0, 3), (QList<int>{1, 2, 3}));
    QVERIFY(line.view.errors.isEmpty());
    // Each missed poll moves on to the next enabled parameter.
    QVERIFY(line.takeReceived().startsWith(withCrc("01004001") + withCrc("01004003")));
}

void ExchangeTest::pollingIntervalRunsFromTheEndOfTheTransaction()
{
    using namespace std::chrono_literals;
    EngineFixture line;
    // Interval of 1000 ms between transactions.
    line.view.interval = 1000;
    line.data.ParamEnabled = {true, false, false};
    line.data.CurrentParam = 1;
    line.data.exchangeState = ExchangeState::Polling;
    // A slow step after the missed reply: its time is part of the interval, not added to it.
    line.view.onStatus = [] { std::this_thread::sleep_for(200ms); };
    line.send(TListComand::GetVal, bytes("01"));

    // The engine's repeat timer is found by its object name, so that name must not change.
    const auto *repeat = line.engine->findChild<FineTimer *>(QStringLiteral("TimerRepeat"));
    QVERIFY(repeat);
    QTRY_VERIFY_WITH_TIMEOUT(repeat->isActive(), 3 * kSettleMs);
    // With 200 ms already spent in the status step, at most 1000 - 200 = 800 ms remain.
    QVERIFY(repeat->interval() <= 800ms);
}

void ExchangeTest::discoveryFallsBackToModbusAndRestoresTheProtocol()
{
    EngineFixture line;
    line.data.ProtocolMode = kProtocolNative;
    line.data.CurrentQuery.Adr = 7;
    line.engine->steps().StartDiscovery();
    // Starting a discovery does not change the stored address.
    QCOMPARE(line.data.CurrentQuery.Adr, uint16_t(7));

    QTRY_COMPARE_WITH_TIMEOUT(line.view.errors, QStringList{ExchangeTexts::noReply()},
                              2 * kSettleMs);
    // Exactly two requests: the first in the native form, then the second after the fall-back.
    QCOMPARE(line.takeReceived(), withCrc("FF77FF000000") + bytes("FF77FFFF000121FB"));
    QCOMPARE(line.data.ProtocolMode, kProtocolNative);
    QCOMPARE(line.data.exchangeState, ExchangeState::Idle);
    QCOMPARE(line.data.CurrentQuery.Adr, uint16_t(7));
    QCOMPARE(line.view.statuses, QStringList{ExchangeTexts::noReply()});
}

void ExchangeTest::discoveryAnsweredByFiveOrdinaryBytesEndsIt()
{
    EngineFixture line;
    line.engine->steps().StartDiscovery();
    // Waits until the engine has fallen back before it answers.
    QTRY_COMPARE_WITH_TIMEOUT(line.data.exchangeState, ExchangeState::DiscoverModbus, kSettleMs);
    line.peer.write(withCrc("FF0302"));
    QTRY_COMPARE_WITH_TIMEOUT(line.view.errors, QStringList{ExchangeTexts::noReply()}, kSettleMs);
    QCOMPARE(line.data.ProtocolMode, kProtocolNative);
    QCOMPARE(line.data.exchangeState, ExchangeState::Idle);
}

void ExchangeTest::haltingOrInterruptingADiscoveryRestoresTheProtocol()
{
    EngineFixture line;
    line.data.ProtocolMode = kProtocolModbus;
    line.engine->steps().StartDiscovery();
    // StartDiscovery switches to the native protocol at once, and HaltExchange puts back the
    // protocol that was set before.
    QCOMPARE(line.data.ProtocolMode, kProtocolNative);
    line.engine->HaltExchange();
    QCOMPARE(line.data.ProtocolMode, kProtocolModbus);
    QCOMPARE(line.data.exchangeState, ExchangeState::Idle);

    // An operator's request in the middle of a discovery goes out in the program's protocol.
    line.takeReceived();
    line.engine->steps().StartDiscovery();
    line.engine->operatorRequest([&line] { line.send(TListComand::GetBright); });
    QCOMPARE(line.data.exchangeState, ExchangeState::Idle);
    // The last frame sent must be the operator's request in Modbus, the protocol set before
    // discovery.
    QVERIFY(line.takeReceived().endsWith(withCrc("010303EE0001")));
}

void ExchangeTest::haltWhileAwaitingStillDecodesALateReply()
{
    EngineFixture line;
    line.send(TListComand::GetBright);
    line.engine->HaltExchange();
    // Longer than a reply time-out; after a halt the pending request raises no error and stays
    // awaited.
    QTest::qWait(800);
    QVERIFY(line.view.errors.isEmpty());
    QVERIFY(line.data.AwaitingReply);
    line.peer.write(kBrightReply);
    QTRY_COMPARE(line.view.replies, QByteArrayList{kBrightReply});
}

void ExchangeTest::requestSentWhileAPassRunsIsNotLost()
{
    EngineFixture line;
    // While the worker waits for the error box, the operator sends another request and its
    // reply arrives; the box is modal, so events go on as in a real one.
    line.view.onError = [&line] {
        // Cleared first so that the nested request's own error box does not run this again.
        line.view.onError = nullptr;
        line.send(TListComand::GetBright);
        line.peer.write(kBrightReply);
        QTest::qWait(300);
    };
    line.send(TListComand::GetBright);
    QTRY_COMPARE_WITH_TIMEOUT(line.view.replies, QByteArrayList{kBrightReply}, kSettleMs);
    // Only the first request times out; the second gets its reply.
    QCOMPARE(line.view.errors, QStringList{ExchangeTexts::noReply()});
}

void ExchangeTest::roundTripWithTheSimulator_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("native") << kProtocolNative;
    QTest::newRow("Modbus") << kProtocolModbus;
}

void ExchangeTest::roundTripWithTheSimulator()
{
    QFETCH(uint8_t, protocol);
    IndicatorSimulator simulator;
    // The failure message is the simulator's error text.
    QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
    simulator.setProtocol(protocol);
    DeviceState state = simulator.state();
    state.brightness = 2;
    // The simulator's state is set so that its answer to GetBright matches kBrightReply.
    simulator.setState(state);

    EngineFixture line(simulator.portPath());
    line.data.ProtocolMode = protocol;
    line.send(TListComand::GetBright);
    // Either way the interpreter gets the native reply.
    QTRY_COMPARE(line.view.replies, QByteArrayList{kBrightReply});
    // One request was sent, and the engine counts it.
    QCOMPARE(line.data.RequestCount, 1);
}

void ExchangeTest::cancelledStepNeverRunsAndTheWorkerReturns()
{
    QObject mainContext;
    // Steps are queued to mainContext, which lives on the test thread.
    MainThreadCaller caller(&mainContext);
    bool ran = false;
    bool result = true;
    // call blocks the worker until the step runs or is cancelled, and returns false when
    // cancelled.
    std::thread worker([&] { result = caller.call([&ran] { ran = true; }); });
    // The step is queued on this thread, which does not run it before cancelling.
    QThread::msleep(100);
    caller.cancel();
    worker.join();
    // Delivers the queued step now, after cancel, to show that it no longer runs.
    QCoreApplication::processEvents();
    QVERIFY(!result);
    QVERIFY(!ran);
    // After cancel, any later call returns false without running its step.
    QVERIFY(!caller.call([&ran] { ran = true; }));
}

void ExchangeTest::engineEndsRightAfterAWakeUp()
{
    // Held by pointer so the engine can be destroyed in the middle of the test.
    auto line = std::make_unique<EngineFixture>();
    line->send(TListComand::GetBright);
    line->peer.write(kBrightReply);
    QTRY_VERIFY(!line->data.AwaitingReply);
    // The worker is busy with the reply or waits for its step: ending must not hang.
    line->engine.reset();
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(ExchangeTest)
#include "tst_exchange.moc"
