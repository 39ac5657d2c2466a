/*
 * Checks the listener's FrameSplitter and FramePairer against table-driven cases built from frames
 * sealed with their CRC. Each case is a list of bursts with delays. hear() replays the bursts in
 * time order into one splitter and hands every piece it cuts straight to one pairer. It then adds
 * a long silence so both release anything they still hold. Pieces and events become short strings,
 * so a row can list what it expects. Both objects share the Timing that FrameSplitter::timingFor
 * gives for the chosen speed.
 */
#include "framehex.h"
#include "framepairer.h"
#include "framesplitter.h"
#include "listentexts.h"

#include <QTest>

namespace {

// What a line carried: a burst of bytes (hex) heard `afterMs` after the previous one.
struct Burst
{
    // Hex text, not bytes: hear() turns it into bytes with QByteArray::fromHex, so a row can join
    // a frame's hex with literal noise such as "aabbcc".
    QByteArray hex;
    // With the default of zero, a list's first burst is heard at time zero.
    int afterMs = 0;
};
using Bursts = QList<Burst>;

// The speed hear() uses unless a test passes its own; timingFor derives every gap and give-up time
// from it.
constexpr int kBaud = 9600;

// The commands' own frames, native and Modbus, sealed with their CRC.
const QByteArray kNativeGetBright = framehex::withCrc("010043");
// Each constant is its payload with the CRC appended by framehex::withCrc, so the rows can cut a
// frame with first() and sliced() and still compare whole frames.
const QByteArray kNativeBrightReply = framehex::withCrc("01004302");
const QByteArray kNativeGetVal = framehex::withCrc("01004001");
const QByteArray kNativeValReply = framehex::withCrc("01004042c8000000");
const QByteArray kModbusGetVal = framehex::withCrc("010300000002");
const QByteArray kModbusValReply = framehex::withCrc("0103040000 42c8");
const QByteArray kModbusSetBright = framehex::withCrc("010603ee0002");
const QByteArray kModbusExceptionReply = framehex::withCrc("018302");
const QByteArray kModbusReadInputs = framehex::withCrc("110400080001");
const QByteArray kModbusInputsReply = framehex::withCrc("1104020102");
// A reply whose last CRC byte is zero: without it, it is a read request with a good CRC.
const QByteArray kModbusReplyEndingInZero = QByteArray::fromHex("010304000042c4cb00");

// Rows hold hex, so frames are written in hex before they go into a Burst.
QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex();
}

// A piece as the tables write it: "frame:<hex>" or "noise:<hex>".
QString pieceText(const HeardPiece &piece)
{
    // Only isFrame() decides the prefix, so a frame the pairer later calls stray still reads
    // "frame:" here.
    return (piece.isFrame() ? QStringLiteral("frame:") : QStringLiteral("noise:")) +
           QString::fromLatin1(piece.bytes.toHex());
}

QString frame(const QByteArray &bytes)
{
    return QStringLiteral("frame:") + QString::fromLatin1(bytes.toHex());
}

QString noise(const QByteArray &hexBytes)
{
    return QStringLiteral("noise:") + QString::fromLatin1(hexBytes);
}

// An event as the tables write it: "<command> <KS|MB> <outcome>", "stray frame", "stray noise",
// or the notice's text.
QString eventText(const ListenEvent &event)
{
    // HeardExchange is the only alternative with a command and outcome; an exchange whose command
    // is not known prints "?" in place of its name, as the row for a function outside the command
    // set expects.
    if (const auto *heard = std::get_if<HeardExchange>(&event)) {
        const TraceRecord &record = heard->record;
        return QStringLiteral("%1 %2 %3")
            .arg(heard->known ? commandName(record.command) : QStringLiteral("?"),
                 record.modbus ? QStringLiteral("MB") : QStringLiteral("KS"), outcomeName(record));
    }
    // Stray bytes say only whether they were a whole frame or noise, not what they held.
    if (const auto *stray = std::get_if<StrayBytes>(&event))
        return stray->frame ? QStringLiteral("stray frame") : QStringLiteral("stray noise");
    // Whatever is neither an exchange nor stray bytes is taken to be a ListenNotice, so std::get
    // throws if the variant ever gains a fourth alternative.
    return ListenTexts::notice(std::get<ListenNotice>(event));
}

// Runs the bursts through a splitter and a pairer, then a long silence.
struct Heard
{
    QStringList pieces;
    QStringList events;
};

// Time runs in microseconds: afterMs is scaled by 1000, and the final silence of ten seconds is
// meant to exceed any gap or give-up time the splitter uses.
Heard hear(const Bursts &bursts, ListenProtocol protocol = ListenProtocol::Auto, int baud = kBaud)
{
    // Only the speed is passed, so the adapter latency is timingFor's default.
    const FrameSplitter::Timing timing = FrameSplitter::timingFor(baud);
    FrameSplitter splitter(protocol, timing);
    FramePairer pairer(timing);
    Heard heard;
    qint64 now = 0;
    // Feeds each piece to the pairer as soon as the splitter yields it, so events keep the order
    // in which the pieces were cut.
    const auto pass = [&](const std::vector<HeardPiece> &pieces) {
        for (const HeardPiece &piece : pieces) {
            heard.pieces << pieceText(piece);
            for (const ListenEvent &event : pairer.take(piece))
                heard.events << eventText(event);
        }
    };
    // Before each burst the splitter is told of the silence since the last one, so a piece that
    // silence closes is cut before the new bytes can join it.
    for (const Burst &burst : bursts) {
        now += burst.afterMs * 1000;
        pass(splitter.idle(now));
        pass(splitter.take(QByteArray::fromHex(burst.hex), now));
    }
    // Ten seconds of silence end every case: a held start of a frame becomes noise.
    now += 10'000'000;
    pass(splitter.idle(now));
    // Only after the final silence does the pairer report requests still waiting, such as "GetVal
    // MB no reply" for a lone request.
    for (const ListenEvent &event : pairer.idle(now))
        heard.events << eventText(event);
    return heard;
}

} // namespace

Q_DECLARE_METATYPE(Bursts)
Q_DECLARE_METATYPE(ListenProtocol)

// The listener's splitter and pairer over frames written out: lengths by what the protocols say,
// silence a hint only, every byte accounted for, requests paired with their replies.
class TestFrameSplitter : public QObject
{
    Q_OBJECT

private slots:
    void framesAreCutByWhatTheProtocolsSay_data();
    void framesAreCutByWhatTheProtocolsSay();
    void requestsArePairedWithTheirReplies_data();
    void requestsArePairedWithTheirReplies();
    void aReplyTooSoonAnswersAnEarlierRequest_data();
    void aReplyTooSoonAnswersAnEarlierRequest();
    void silenceWidensWithTheAdapterLatency();
};

void TestFrameSplitter::framesAreCutByWhatTheProtocolsSay_data()
{
    QTest::addColumn<Bursts>("bursts");
    QTest::addColumn<ListenProtocol>("protocol");
    QTest::addColumn<QStringList>("pieces");

    const auto a = ListenProtocol::Auto;
    QTest::newRow("native request and reply, one burst each")
        << Bursts{{hex(kNativeGetVal)}, {hex(kNativeValReply), 30}} << a
        << QStringList{frame(kNativeGetVal), frame(kNativeValReply)};
    QTest::newRow("two frames in one burst")
        << Bursts{{hex(kModbusGetVal + kModbusValReply)}} << a
        << QStringList{frame(kModbusGetVal), frame(kModbusValReply)};
    // At 9600 bit/s the gap is about 3.6 ms, yet a 16 ms pause inside the reply does not cut it:
    // the frame's length, not the silence, ends it.
    QTest::newRow("a reply cut by a latency burst")
        << Bursts{{hex(kModbusGetVal)},
                  {hex(kModbusValReply.first(4)), 20},
                  {hex(kModbusValReply.sliced(4)), 16}}
        << a << QStringList{frame(kModbusGetVal), frame(kModbusValReply)};
    // Pauses of 100 ms, far longer than any character gap, still leave one frame, because the
    // reply's declared length is not yet reached.
    QTest::newRow("a reply in three pieces 100 ms apart")
        << Bursts{{hex(kNativeGetVal)},
                  {hex(kNativeValReply.first(2)), 20},
                  {hex(kNativeValReply.sliced(2, 5)), 100},
                  {hex(kNativeValReply.sliced(7)), 100}}
        << a << QStringList{frame(kNativeGetVal), frame(kNativeValReply)};
    // The reply's length is read from its byte count, which comes only in the second burst; the
    // splitter must wait for it before it can judge the length.
    QTest::newRow("a cut inside the byte count")
        << Bursts{{hex(kModbusInputsReply.first(2))}, {hex(kModbusInputsReply.sliced(2)), 5}} << a
        << QStringList{frame(kModbusInputsReply)};
    QTest::newRow("an exception reply")
        << Bursts{{hex(kModbusGetVal)}, {hex(kModbusExceptionReply), 10}} << a
        << QStringList{frame(kModbusGetVal), frame(kModbusExceptionReply)};
    // Leading bytes that start no frame are cut off as noise at once, and the frame right behind
    // them is still found in the same burst.
    QTest::newRow("bytes that begin no frame, then a frame at once")
        << Bursts{{"aabbcc" + hex(kNativeGetBright)}} << a
        << QStringList{noise("aabbcc"), frame(kNativeGetBright)};
    // A reply with a bad CRC is kept as one noise piece, not cut into smaller pieces; it ends
    // where the next good frame begins after silence.
    QTest::newRow("a spoiled reply ends at the next frame after silence")
        << Bursts{{hex(kModbusGetVal)}, {"010304000042c8cb06", 20}, {hex(kModbusGetVal), 50}} << a
        << QStringList{frame(kModbusGetVal), noise("010304000042c8cb06"), frame(kModbusGetVal)};
    // Six bytes of a longer reply never complete, so the final silence turns them into noise.
    QTest::newRow("a frame's start given up after long silence")
        << Bursts{{hex(kNativeValReply.first(6))}} << a
        << QStringList{noise(hex(kNativeValReply.first(6)))};
    // Two bytes after a complete reply belong to no frame and become their own noise piece before
    // the next request.
    QTest::newRow("noise after a reply, then the next request")
        << Bursts{{hex(kNativeGetBright)},
                  {hex(kNativeBrightReply) + "0317", 10},
                  {hex(kNativeGetBright), 100}}
        << a
        << QStringList{frame(kNativeGetBright), frame(kNativeBrightReply), noise("0317"),
                       frame(kNativeGetBright)};
    // After a request, the nine bytes are read as that request's reply, even though their first
    // eight would pass as a request with a good CRC.
    QTest::newRow("a reply ending in zero, after its request")
        << Bursts{{hex(kModbusGetVal)},
                  {hex(kModbusReplyEndingInZero.first(8)), 20},
                  {hex(kModbusReplyEndingInZero.sliced(8)), 1}}
        << a << QStringList{frame(kModbusGetVal), frame(kModbusReplyEndingInZero)};
    // Even 40 ms of silence before the zero byte does not end the reply early: what the request
    // led the splitter to expect wins over the pause.
    QTest::newRow("a reply ending in zero, its last byte a burst later")
        << Bursts{{hex(kModbusGetVal)},
                  {hex(kModbusReplyEndingInZero.first(8)), 20},
                  {hex(kModbusReplyEndingInZero.sliced(8)), 40}}
        << a << QStringList{frame(kModbusGetVal), frame(kModbusReplyEndingInZero)};
    // With the last byte spoiled, the nine bytes after a request are one noise piece, not an
    // eight-byte request followed by a stray byte.
    QTest::newRow("that reply spoiled in its last byte, after its request")
        << Bursts{{hex(kModbusGetVal)}, {"010304000042c4cb04", 1}} << a
        << QStringList{frame(kModbusGetVal), noise("010304000042c4cb04")};
    // Once a reply has been heard, no reply is expected, so the same nine bytes are cut as an
    // eight-byte request and a lone zero byte of noise.
    QTest::newRow("the same bytes after a reply: a request, then a zero")
        << Bursts{{hex(kModbusGetVal)},
                  {hex(kModbusValReply), 20},
                  {hex(kModbusReplyEndingInZero), 100}}
        << a
        << QStringList{frame(kModbusGetVal), frame(kModbusValReply),
                       frame(kModbusReplyEndingInZero.first(8)), noise("00")};
    // A second request 400 ms after an unanswered one is cut as a frame of its own, not taken as
    // the first one's reply.
    QTest::newRow("a request after an unanswered one, then silence")
        << Bursts{{hex(kNativeGetVal)}, {hex(kNativeGetVal), 400}} << a
        << QStringList{frame(kNativeGetVal), frame(kNativeGetVal)};
    // A listener fixed to one protocol does not cut the other protocol's frames, so the whole
    // frame becomes one noise piece.
    QTest::newRow("a Modbus frame is noise to a native-only listener")
        << Bursts{{hex(kModbusSetBright)}} << ListenProtocol::Native
        << QStringList{noise(hex(kModbusSetBright))};
    QTest::newRow("a native frame is noise to a Modbus-only listener")
        << Bursts{{hex(kNativeGetBright)}} << ListenProtocol::Modbus
        << QStringList{noise(hex(kNativeGetBright))};
}

void TestFrameSplitter::framesAreCutByWhatTheProtocolsSay()
{
    QFETCH(Bursts, bursts);
    QFETCH(ListenProtocol, protocol);
    QFETCH(QStringList, pieces);
    // Compares only the pieces; the pairer's events are covered by the next table.
    QCOMPARE(hear(bursts, protocol).pieces, pieces);
}

void TestFrameSplitter::requestsArePairedWithTheirReplies_data()
{
    QTest::addColumn<Bursts>("bursts");
    QTest::addColumn<QStringList>("events");

    // Built with ListenTexts, so the row matches whatever text the notice has.
    const QString both = ListenTexts::notice(ListenNotice::BothProtocols);
    QTest::newRow("native request and reply")
        << Bursts{{hex(kNativeGetVal)}, {hex(kNativeValReply), 20}}
        << QStringList{"GetVal KS good"};
    QTest::newRow("Modbus write answered by its echo")
        << Bursts{{hex(kModbusSetBright)}, {hex(kModbusSetBright), 20}}
        << QStringList{"SetBright MB good"};
    QTest::newRow("exception") << Bursts{{hex(kModbusGetVal)}, {hex(kModbusExceptionReply), 20}}
                               << QStringList{"GetVal MB exception 2"};
    // The first request's failure is told as soon as the next request shows the master stopped
    // waiting, and before the second exchange.
    QTest::newRow("missing reply, told at the next request")
        << Bursts{{hex(kNativeGetVal)}, {hex(kNativeGetBright), 400}, {hex(kNativeBrightReply), 20}}
        << QStringList{"GetVal KS no reply", "GetBright KS good"};
    QTest::newRow("missing reply, told after silence")
        << Bursts{{hex(kModbusGetVal)}} << QStringList{"GetVal MB no reply"};
    QTest::newRow("spoiled reply") << Bursts{{hex(kModbusGetVal)},
                                             {"010304000042c8cb06", 20},
                                             {hex(kModbusGetVal), 100},
                                             {hex(kModbusValReply), 20}}
                                   << QStringList{"GetVal MB checksum error", "GetVal MB good"};
    QTest::newRow("a reply ending in zero")
        << Bursts{{hex(kModbusGetVal)}, {hex(kModbusReplyEndingInZero), 20}}
        << QStringList{"GetVal MB good"};
    // The reply's first byte differs from the request's, so it answers nothing: it is told as a
    // stray frame, and the request goes unanswered at the final silence.
    QTest::newRow("a reply from another unit is no answer")
        << Bursts{{hex(kNativeGetVal)}, {hex(framehex::withCrc("02004042c8000000")), 20}}
        << QStringList{"stray frame", "GetVal KS no reply"};
    QTest::newRow("a reply without its request")
        << Bursts{{hex(kModbusValReply)}} << QStringList{"stray frame"};
    QTest::newRow("noise on a quiet line") << Bursts{{"aabbcc"}} << QStringList{"stray noise"};
    // The exchange is still paired and judged good; only its command name is unknown, printed as
    // "?".
    QTest::newRow("a function outside the command set")
        << Bursts{{hex(kModbusReadInputs)}, {hex(kModbusInputsReply), 20}}
        << QStringList{"? MB good"};
    // Both exchanges are told first; the notice that both protocols share the line comes after
    // them.
    QTest::newRow("both protocols on one line")
        << Bursts{{hex(kNativeGetBright)},
                  {hex(kNativeBrightReply), 20},
                  {hex(kModbusGetVal), 100},
                  {hex(kModbusValReply), 20}}
        << QStringList{"GetBright KS good", "GetVal MB good", both};
    // 2 × kUnreadableBytes hex characters of 'f' are kUnreadableBytes bytes of 0xFF: that much
    // noise is told once as stray noise and earns the Unreadable notice.
    QTest::newRow("a line read at the wrong speed")
        << Bursts{{QByteArray(2 * FramePairer::kUnreadableBytes, 'f')}}
        << QStringList{"stray noise", ListenTexts::notice(ListenNotice::Unreadable)};
}

void TestFrameSplitter::requestsArePairedWithTheirReplies()
{
    QFETCH(Bursts, bursts);
    QFETCH(QStringList, events);
    QCOMPARE(hear(bursts).events, events);
}

// A master that gave a reply up asks again; the reply it gave up may still come after the new
// request. It ends too soon after that request to have begun after it: at 1200 bit/s a value's
// reply takes 83 ms, less the adapter's 20 ms.
void TestFrameSplitter::aReplyTooSoonAnswersAnEarlierRequest_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<QStringList>("events");

    // 30 ms after the repeated request is less than the 63 ms (83 − 20) its own reply needs, so
    // the reply belongs to the first request. It is stray, and both requests go unanswered.
    QTest::newRow("too soon: the earlier request's")
        << 30 << QStringList{"GetVal KS no reply", "stray frame", "GetVal KS no reply"};
    // 70 ms is past the 63 ms bound, so the reply can have begun after the second request and
    // answers it.
    QTest::newRow("late enough: the request's own")
        << 70 << QStringList{"GetVal KS no reply", "GetVal KS good"};
}

void TestFrameSplitter::aReplyTooSoonAnswersAnEarlierRequest()
{
    QFETCH(int, afterMs);
    QFETCH(QStringList, events);
    // A 500 ms wait makes the first request count as given up before the master asks again.
    const Bursts bursts{
        {hex(kNativeGetVal)}, {hex(kNativeGetVal), 500}, {hex(kNativeValReply), afterMs}};
    // 1200 bit/s stretches the reply's wire time to 83 ms, enough to tell the two delays apart.
    QCOMPARE(hear(bursts, ListenProtocol::Auto, 1200).events, events);
}

void TestFrameSplitter::silenceWidensWithTheAdapterLatency()
{
    const auto bare = FrameSplitter::timingFor(9600, 0);
    QCOMPARE(bare.gapUs, 3645); // 3.5 characters of 10 bits
    // 3.5 characters at 115200 bit/s would be about 304 µs; the expected 1750 µs shows that fast
    // lines get a wider gap than the formula gives.
    QCOMPARE(FrameSplitter::timingFor(115200, 0).gapUs, 1750);
    const auto widened = FrameSplitter::timingFor(9600, 16);
    // The latency in milliseconds is added whole to the gap, in microseconds: 3645 + 16000 =
    // 19645.
    QCOMPARE(widened.gapUs, bare.gapUs + 16000);
    // The give-up time must outlast the widened gap, or a frame paused by the adapter would be
    // dropped before its rest arrives.
    QVERIFY(widened.giveUpUs > widened.gapUs);
}

QTEST_GUILESS_MAIN(TestFrameSplitter)
#include "tst_framesplitter.moc"
