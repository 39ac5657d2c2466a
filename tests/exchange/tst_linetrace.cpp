/*
 * Tests the line trace, where the engine leaves one TraceRecord per transaction with its command,
 * protocol, request and reply bytes, outcome, exception code, extra bytes and timing. Engine cases
 * drive an EngineFixture against a scripted peer and read the record back; ring cases fill a
 * LineTrace directly and check that the newest records are kept, oldest first. Printing under the
 * "pultimo.line" debug category is caught by CapturedMessages, which replaces the Qt message
 * handler for as long as it lives, so tests can count printed lines per filter rule.
 */
#include "enginefixture.h"
#include "framehex.h"

#include <QLoggingCategory>
#include <QTest>

using framehex::bytes;
using framehex::withCrc;

// Registered so that LineOutcome can be a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(LineOutcome)

namespace {

// Long enough for a reply time-out and its handling on a busy machine.
constexpr int kSettleMs = 2000;
// The reply time-out in microseconds, the unit of roundTripUs; casting to qint64 before
// multiplying keeps the product out of int range.
constexpr qint64 kReplyTimeoutUs = qint64(ExchangeEngine::kReplyTimeoutMs) * 1000;

// Flips the lowest bit of the last byte, inside the checksum that withCrc appends, so length and
// address stay and only the check fails; the frame must not be empty, since back() needs a byte.
QByteArray withBadCrc(const QByteArray &frame)
{
    QByteArray bad = frame;
    bad[bad.size() - 1] = char(bad.back() ^ 0x01);
    return bad;
}

// A record with only its send time set; the ring test uses that time as a sequence number, 1 for
// the first append.
TraceRecord recordAt(qint64 sentUs)
{
    TraceRecord record;
    record.sentUs = sentUs;
    return record;
}

// Collects what is printed under the line category while it lives.
class CapturedMessages
{
public:
    CapturedMessages()
    {
        // Cleared first so that messages from an earlier capture are not counted in this one.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&CapturedMessages::take);
    }
    // Restores the handler that was active before; the captured list stays readable until the next
    // capture clears it.
    ~CapturedMessages() { qInstallMessageHandler(m_previous); }

    static QStringList messages() { return s_messages; }

private:
    static void take(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        // Only the line category is kept; other messages are dropped here and never reach the
        // previous handler.
        if (qstrcmp(context.category, "pultimo.line") == 0)
            s_messages << text;
    }

    // Static because the installed handler is a plain function with no object; every instance
    // shares this list.
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class LineTraceTest : public QObject
{
    Q_OBJECT

private slots:
    void eachOutcomeIsRecordedWithItsBytes_data();
    void eachOutcomeIsRecordedWithItsBytes();
    void failedTransactionIsRecordedBeforeItsErrorBoxCloses();
    void ringKeepsTheLatestRecordsInOrder_data();
    void ringKeepsTheLatestRecordsInOrder();
    void lineCategoryPrintsFramesOnlyWhenSwitchedOn();
    void traceWithoutRoomKeepsNothingButStillAnnounces();
    void followedTraceTakesTheOthersTransactionsOnItsOwnClockPrintedOnce();
};

void LineTraceTest::eachOutcomeIsRecordedWithItsBytes_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<LineOutcome>("outcome");
    QTest::addColumn<QByteArray>("recordedReply");
    QTest::addColumn<int>("exceptionCode");
    QTest::addColumn<int>("extraBytes");

    const QByteArray native = withCrc("01004302");
    const QByteArray modbus = withCrc("0103020002");
    QTest::newRow("native good") << kProtocolNative << native << LineOutcome::Good << native << 0
                                 << 0;
    QTest::newRow("native checksum error")
        << kProtocolNative << withBadCrc(native) << LineOutcome::ChecksumError << withBadCrc(native)
        << 0 << 0;
    QTest::newRow("silence") << kProtocolNative << QByteArray() << LineOutcome::NoReply
                             << QByteArray() << 0 << 0;
    // A native reply is six bytes, so five is one short: the engine waits to the time-out, records
    // no reply and counts the five bytes as extra.
    QTest::newRow("one byte short: the bytes that came are counted")
        << kProtocolNative << native.left(5) << LineOutcome::NoReply << QByteArray() << 0 << 5;
    // The frame alone is recorded as the reply; the three bytes after it are only counted.
    QTest::newRow("extra bytes after a good reply")
        << kProtocolNative << native + bytes("AABBCC") << LineOutcome::Good << native << 0 << 3;
    QTest::newRow("Modbus good: the frame as received")
        << kProtocolModbus << modbus << LineOutcome::Good << modbus << 0 << 0;
    QTest::newRow("Modbus checksum error")
        << kProtocolModbus << withBadCrc(modbus) << LineOutcome::ChecksumError << withBadCrc(modbus)
        << 0 << 0;
    QTest::newRow("Modbus exception 2")
        << kProtocolModbus << withCrc("018302") << LineOutcome::ModbusException << withCrc("018302")
        << 2 << 0;
    // A reply that carries another address is judged a checksum error, yet the bytes are recorded
    // as they came.
    QTest::newRow("native reply from another address: a checksum error")
        << kProtocolNative << withCrc("02004302") << LineOutcome::ChecksumError
        << withCrc("02004302") << 0 << 0;
    QTest::newRow("Modbus reply from another slave: a checksum error, as received")
        << kProtocolModbus << withCrc("0203020002") << LineOutcome::ChecksumError
        << withCrc("0203020002") << 0 << 0;
    QTest::newRow("Modbus exception from another slave: a checksum error")
        << kProtocolModbus << withCrc("028302") << LineOutcome::ChecksumError << withCrc("028302")
        << 0 << 0;
    // Five bytes whose header promises two data bytes: too short for an ordinary reply, judged
    // only at the time-out.
    QTest::newRow("Modbus five ordinary bytes")
        << kProtocolModbus << withCrc("010302") << LineOutcome::ShortReply << withCrc("010302") << 0
        << 0;
}

void LineTraceTest::eachOutcomeIsRecordedWithItsBytes()
{
    QFETCH(uint8_t, protocol);
    QFETCH(QByteArray, reply);
    QFETCH(LineOutcome, outcome);
    QFETCH(QByteArray, recordedReply);
    QFETCH(int, exceptionCode);
    QFETCH(int, extraBytes);

    EngineFixture line;
    line.data.ProtocolMode = protocol;
    // Read on the trace's own clock, the clock sentUs is stamped with, so the two can be compared.
    const qint64 before = line.engine->trace().nowUs();
    line.send(TListComand::GetBright);
    const QByteArray request = line.takeReceived();
    line.peer.write(reply);
    // For silence and short replies the record appears only after the reply time-out, hence the
    // longer wait.
    QTRY_COMPARE_WITH_TIMEOUT(line.engine->trace().size(), 1, kSettleMs);

    const TraceRecord &record = line.engine->trace().at(0);
    QCOMPARE(record.command, TListComand::GetBright);
    QCOMPARE(record.modbus, protocol == kProtocolModbus);
    QCOMPARE(record.request.toHex(), request.toHex());
    QCOMPARE(record.reply.toHex(), recordedReply.toHex());
    QCOMPARE(record.outcome, outcome);
    QCOMPARE(int(record.exceptionCode), exceptionCode);
    QCOMPARE(record.extraBytes, extraBytes);
    QVERIFY(record.sentUs >= before);
    QVERIFY(record.roundTripUs > 0);
    // Whatever is not a whole reply (an exception reply is whole at its fifth byte) is judged
    // only at the time-out.
    if (outcome == LineOutcome::NoReply || outcome == LineOutcome::ShortReply)
        QVERIFY(record.roundTripUs >= kReplyTimeoutUs);
    QCOMPARE(record.failed(), outcome != LineOutcome::Good);
}

void LineTraceTest::failedTransactionIsRecordedBeforeItsErrorBoxCloses()
{
    // The operator looks at the line while the box about the missing reply is open.
    EngineFixture line;
    // Stays -1 if the error handler never runs.
    int recordedWhileBoxOpen = -1;
    // Runs while the error box is shown, so a size of 1 here proves the record was made before the
    // box.
    line.view.onError = [&] { recordedWhileBoxOpen = line.engine->trace().size(); };
    line.send(TListComand::GetBright);
    QTRY_VERIFY_WITH_TIMEOUT(!line.view.errors.isEmpty(), kSettleMs);
    QCOMPARE(recordedWhileBoxOpen, 1);
    QCOMPARE(line.engine->trace().size(), 1);
}

void LineTraceTest::ringKeepsTheLatestRecordsInOrder_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("appended");

    QTest::newRow("not yet full") << 5 << 3;
    QTest::newRow("exactly full") << 5 << 5;
    QTest::newRow("wrapped more than once") << 5 << 13;
    // One past the default capacity makes the ring wrap exactly once.
    QTest::newRow("default capacity, one past") << LineTrace::kCapacity << LineTrace::kCapacity + 1;
}

void LineTraceTest::ringKeepsTheLatestRecordsInOrder()
{
    QFETCH(int, capacity);
    QFETCH(int, appended);

    LineTrace trace(capacity);
    QCOMPARE(trace.capacity(), capacity);
    for (int i = 1; i <= appended; ++i)
        trace.append(recordAt(i));
    // With capacity 5 and 13 appended, 5 are kept and index 0 must hold 13 - 5 + 1 = 9, index 4
    // holds 13.
    const int kept = std::min(capacity, appended);
    QCOMPARE(trace.size(), kept);
    for (int index = 0; index < kept; ++index) {
        if (trace.at(index).sentUs != appended - kept + 1 + index)
            QFAIL(qPrintable(
                QStringLiteral("record %1 is %2").arg(index).arg(trace.at(index).sentUs)));
    }
}

void LineTraceTest::lineCategoryPrintsFramesOnlyWhenSwitchedOn()
{
    TraceRecord record = recordAt(1234);
    record.command = TListComand::GetVal;
    record.request = withCrc("01004001");
    record.reply = withCrc("010040");
    record.outcome = LineOutcome::ChecksumError;
    record.roundTripUs = 5678;

    LineTrace trace;
    CapturedMessages captured;
    trace.append(record);
    // The category's debug output is off here, so this append prints nothing.
    QVERIFY(CapturedMessages::messages().isEmpty());

    QLoggingCategory::setFilterRules(QStringLiteral("pultimo.line.debug=true"));
    trace.append(record);
    // Switched off again, so of the three appends only the middle one may print.
    QLoggingCategory::setFilterRules(QString());
    trace.append(record);

    QCOMPARE(CapturedMessages::messages().size(), 1);
    const QString line = CapturedMessages::messages().first();
    // The printed line carries the command name, both frames as spaced hex, the outcome text and
    // the round trip.
    for (const QString &part :
         {QStringLiteral("GetVal"), QString::fromLatin1(record.request.toHex(' ')),
          QString::fromLatin1(record.reply.toHex(' ')), QStringLiteral("checksum error"),
          QStringLiteral("5678")})
        QVERIFY2(line.contains(part), qPrintable(line));
}

void LineTraceTest::traceWithoutRoomKeepsNothingButStillAnnounces()
{
    LineTrace trace(4);
    trace.append(TraceRecord{});
    // Shrinking to zero drops the record already held.
    trace.setCapacity(0);
    QCOMPARE(trace.size(), 0);
    int announced = 0;
    connect(&trace, &LineTrace::recorded, this, [&announced] { ++announced; });
    for (int i = 0; i < 10; ++i)
        trace.append(TraceRecord{});
    QCOMPARE(trace.size(), 0);
    // Every append still emits recorded, though none is kept.
    QCOMPARE(announced, 10);
}

void LineTraceTest::followedTraceTakesTheOthersTransactionsOnItsOwnClockPrintedOnce()
{
    LineTrace window;
    // Makes the window's clock run about 20 ms ahead of the lent trace's, whose record is stamped
    // 0 on its own clock.
    QTest::qWait(20); // the window's trace began well before the lent line's
    TraceRecord record = recordAt(0);
    record.request = withCrc("01004001");
    record.roundTripUs = 5000;
    CapturedMessages captured;
    QLoggingCategory::setFilterRules(QStringLiteral("pultimo.line.debug=true"));
    {
        LineTrace lent;
        // From here each record appended to the lent trace is taken into the window.
        window.follow(lent);
        const qint64 before = window.nowUs();
        lent.append(record);
        QCOMPARE(window.size(), 1);
        QCOMPARE(window.at(0).request, record.request);
        // Sent a round trip before it was taken in, by the window's clock.
        QVERIFY(window.at(0).sentUs >= before - record.roundTripUs);
        QVERIFY(window.at(0).sentUs <= window.nowUs() - record.roundTripUs);
    }
    QLoggingCategory::setFilterRules(QString());
    // One printed line although two traces held the record.
    QCOMPARE(CapturedMessages::messages().size(), 1);
    // The lent line is gone; the window's trace keeps what it took in.
    QCOMPARE(window.size(), 1);
}

QTEST_MAIN(LineTraceTest)
#include "tst_linetrace.moc"
