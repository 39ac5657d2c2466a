#include "enginefixture.h"
#include "exchangetexts.h"
#include "framehex.h"
#include "replyinterpreter.h"

#include <QSignalSpy>
#include <QTest>

using framehex::bytes;
using framehex::withCrc;

namespace {

// Long enough for a reply time-out and its handling on a busy machine.
constexpr int kSettleMs = 2000;

const QByteArray kModbusBrightRequest = withCrc("010303EE0001");
const QByteArray kModbusBrightReply = withCrc("0103020002");
// The start of a Modbus write of the year (function 6, register 1010).
const QByteArray kYearWrite = bytes("010603F2");

// The engine with the real reply interpreter, against a scripted peer.
struct InterpretedLine
{
    InterpretedLine()
    {
        line.engine->setReplyHandler(&interpreter);
        line.data.CurrentQuery.Adr = 1;
    }

    // The request frame the engine sends for `command` with `pushed` in the current protocol.
    QByteArray frameOf(TListComand command, const QByteArray &pushed)
    {
        TQuery query = framehex::makeQuery(command, 1, pushed);
        RequestBuffer buffer{};
        buildRequest(query, buffer, line.data.ProtocolMode);
        return framehex::head(buffer, query.LengthOut);
    }

    // Reads the brightness and waits for its good reply.
    void readBrightness()
    {
        line.view.statuses.clear();
        line.engine->operatorRequest([this] { line.engine->request(TListComand::GetBright); });
        QTRY_VERIFY(line.received().endsWith(kModbusBrightRequest));
        line.peer.write(kModbusBrightReply);
        QTRY_VERIFY_WITH_TIMEOUT(line.view.statuses.contains(ExchangeTexts::success()), kSettleMs);
    }

    // Writes what the peer answers (nothing, for silence) and waits until the engine has handled
    // the transaction, its time-out included.
    void answerAndSettle(const QByteArray &reply)
    {
        const qsizetype before = handled.count();
        line.peer.write(reply);
        QTRY_VERIFY_WITH_TIMEOUT(handled.count() > before, kSettleMs);
    }

    EngineFixture line;
    UnseenPages pages;
    ReplyInterpreter interpreter{line.data, line.engine->steps(),
                                 ExchangeViews{line.view, line.view, pages, pages}};
    QSignalSpy handled{line.engine.get(), &ExchangeEngine::transactionHandled};
};

using Ending = std::function<void(InterpretedLine &, const QByteArray &request)>;

} // namespace

Q_DECLARE_METATYPE(Ending)

class ExchangeEdgesTest : public QObject
{
    Q_OBJECT

private slots:
    void factoryNumberWriteEndsUnlessItsOwnReplyIsGood_data();
    void factoryNumberWriteEndsUnlessItsOwnReplyIsGood();
    void haltedDiscoveryIgnoresItsLateReply();
    void eachDiscoveryTryGetsAFullTimeout();
    void refusedSendLeavesTheStateAsItWas();
    void commandWithoutModbusFormIsRefusedInTheStatusLine();
};

void ExchangeEdgesTest::factoryNumberWriteEndsUnlessItsOwnReplyIsGood_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("yearFollows");

    const auto answer = [](const QByteArray &reply) {
        return Ending(
            [reply](InterpretedLine &line, const QByteArray &) { line.answerAndSettle(reply); });
    };
    QTest::newRow("good reply") << Ending([](InterpretedLine &line, const QByteArray &request) {
        line.line.peer.write(request);
        QTRY_VERIFY(line.line.received().contains(kYearWrite));
    }) << true;
    QTest::newRow("no reply") << answer({}) << false;
    QTest::newRow("bad checksum") << Ending([](InterpretedLine &line, const QByteArray &request) {
        QByteArray garbled = request;
        garbled[garbled.size() - 1] = char(garbled.back() ^ 0x55);
        line.answerAndSettle(garbled);
    }) << false;
    for (const char *code : {"01", "02", "03", "04", "06", "46"})
        QTest::addRow("exception %s", code) << answer(withCrc(QByteArray("0186") + code)) << false;
    QTest::newRow("five ordinary bytes") << answer(withCrc("010302")) << false;
    QTest::newRow("halt, then the reply")
        << Ending([](InterpretedLine &line, const QByteArray &request) {
               line.line.engine->HaltExchange();
               line.answerAndSettle(request);
           })
        << false;
    QTest::newRow("another operator request")
        << Ending([](InterpretedLine &line, const QByteArray &) { line.readBrightness(); })
        << false;
}

// Whatever ends the number's own transaction other than its good reply, no year is written
// later, also not after an unrelated good reply.
void ExchangeEdgesTest::factoryNumberWriteEndsUnlessItsOwnReplyIsGood()
{
    QFETCH(Ending, ending);
    QFETCH(bool, yearFollows);

    InterpretedLine line;
    line.line.data.ProtocolMode = kProtocolModbus;
    const QByteArray request = line.frameOf(TListComand::SetNumberOfProduce, bytes("2A00"));
    line.line.engine->operatorRequest([&line] { line.line.engine->writeFactoryNumber(17, 42); });
    QTRY_VERIFY(line.line.received().endsWith(request));

    ending(line, request);
    if (!yearFollows)
        line.readBrightness();
    QTest::qWait(500);
    QCOMPARE(line.line.received().contains(kYearWrite), yearFollows);
}

void ExchangeEdgesTest::haltedDiscoveryIgnoresItsLateReply()
{
    InterpretedLine line;
    line.line.data.ProtocolMode = kProtocolModbus;
    line.line.engine->startDiscovery();
    QTRY_VERIFY(line.line.received().endsWith(withCrc("FF77FF000000")));
    line.line.engine->HaltExchange();
    // A native device at 5 answers late.
    line.line.peer.write(withCrc("0500FF0000"));
    QTest::qWait(kSettleMs);
    QCOMPARE(line.line.data.ProtocolMode, kProtocolModbus);
    QCOMPARE(line.line.data.CurrentQuery.Adr, uint16_t(1));
    QVERIFY(line.line.view.statuses.isEmpty());
}

void ExchangeEdgesTest::eachDiscoveryTryGetsAFullTimeout()
{
    InterpretedLine line;
    line.line.data.ProtocolMode = kProtocolNative;
    // An earlier request's deadline is still running when the discovery starts.
    line.line.send(TListComand::GetBright);
    QTest::qWait(250);
    line.line.engine->operatorRequest([&line] { line.line.engine->startDiscovery(); });
    // The native device answers 200 ms into the native try.
    QTest::qWait(200);
    line.line.peer.write(withCrc("0500FF0000"));
    QTRY_VERIFY_WITH_TIMEOUT(line.line.view.statuses.contains(ExchangeTexts::foundDevice(5, false)),
                             kSettleMs);
    QCOMPARE(line.line.data.ProtocolMode, kProtocolNative);
}

void ExchangeEdgesTest::refusedSendLeavesTheStateAsItWas()
{
    InterpretedLine line;
    line.line.data.ProtocolMode = kProtocolModbus;
    line.line.port.Close();
    line.line.engine->operatorRequest([&line] { line.line.engine->writeFactoryNumber(17, 42); });
    line.line.engine->operatorRequest([&line] { line.line.engine->startReadings({true}); });
    line.line.engine->operatorRequest([&line] { line.line.engine->startDiscovery(); });
    QCOMPARE(line.line.view.errors.size(), 3);
    QCOMPARE(line.line.data.exchangeState, ExchangeState::Idle);
    QCOMPARE(line.line.data.ProtocolMode, kProtocolModbus);
    QVERIFY(!line.line.data.AwaitingReply);
}

void ExchangeEdgesTest::commandWithoutModbusFormIsRefusedInTheStatusLine()
{
    InterpretedLine line;
    line.line.data.ProtocolMode = kProtocolModbus;
    line.line.data.exchangeState = ExchangeState::Polling;
    line.line.data.CurrentQuery.SetName(TListComand::GetVal);
    line.line.engine->operatorRequest([&line] { line.line.engine->request(TListComand::GetMode); });
    QCOMPARE(line.line.view.statuses, QStringList{ExchangeTexts::noModbusForm()});
    QVERIFY(line.line.view.errors.isEmpty());
    // Polling would go on: the request record still holds the reading.
    QCOMPARE(line.line.data.CurrentQuery.FName, TListComand::GetVal);
    QCOMPARE(line.line.data.exchangeState, ExchangeState::Polling);
    QVERIFY(line.line.received().isEmpty());
}

QTEST_MAIN(ExchangeEdgesTest)
#include "tst_exchangeedges.moc"
