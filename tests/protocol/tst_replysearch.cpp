// The answer to a request is looked for within the bytes received after it: the adapter's echo,
// noise and other units' frames in front of it are passed over.

#include "framehex.h"
#include "replysearch.h"

#include <QTest>

using framehex::bytes;
using framehex::withCrc;

namespace {

QByteArray withBadCrc(QByteArray frame)
{
    // Flips the lowest bit of the CRC's last byte, so the frame is otherwise intact.
    frame.back() = char(frame.back() ^ 0x01);
    return frame;
}

// "reply 2+6 echoed": what was found where, and the flags.
QString described(const ReplySearch &found)
{
    // Parts come in a fixed order, reply, spoiled, foreign, then the flags, so each row's expected
    // string follows that order; an empty search gives "nothing".
    const auto span = [](const char *kind, const FrameSpan &frame) {
        return QStringLiteral("%1 %2+%3").arg(kind).arg(frame.offset).arg(frame.length);
    };
    QStringList parts;
    if (found.reply.found())
        parts << span("reply", found.reply);
    if (found.spoiled.found())
        parts << span("spoiled", found.spoiled);
    if (found.foreign.found())
        parts << span("foreign", found.foreign);
    if (found.waiting)
        parts << "waiting";
    if (found.echoed)
        parts << "echoed";
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(' ');
}

} // namespace

class ReplySearchTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheAnswerAmongTheBytes_data();
    void findsTheAnswerAmongTheBytes();
};

void ReplySearchTest::findsTheAnswerAmongTheBytes_data()
{
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<uint16_t>("address");
    QTest::addColumn<bool>("modbus");
    QTest::addColumn<bool>("echoKnown");
    // "Q" stands for the request as it went on the line.
    QTest::addColumn<QByteArrayList>("received");
    QTest::addColumn<QString>("found");

    using C = TListComand;
    const uint16_t one = 1;
    // 6 bytes with its CRC; the GetBright request it answers is 5 bytes natively and 8 over
    // Modbus, which sets the offsets below.
    const QByteArray native = withCrc("01004302"); // GetBright to unit 1
    const QByteArray modbus = withCrc("0103020002");
    const QByteArrayList Q{"Q"};

    QTest::newRow("native, alone")
        << C::GetBright << one << false << false << QByteArrayList{native} << "reply 0+6";
    QTest::newRow("native, noise in front") << C::GetBright << one << false << false
                                            << QByteArrayList{bytes("7305"), native} << "reply 2+6";
    QTest::newRow("native, the echo in front") << C::GetBright << one << false << false
                                               << QByteArrayList{"Q", native} << "reply 5+6 echoed";
    // 1 byte of noise and the 5-byte echo put the reply at 6.
    QTest::newRow("native, noise, then the echo")
        << C::GetBright << one << false << false << QByteArrayList{bytes("FF"), "Q", native}
        << "reply 6+6 echoed";
    QTest::newRow("native, the echo alone")
        << C::GetBright << one << false << false << Q << "echoed";
    // Two bytes that could begin the echo or the reply: nothing can be decided yet.
    QTest::newRow("native, half the echo")
        << C::GetBright << one << false << false << QByteArrayList{bytes("0100")} << "waiting";
    // 5 of 6 bytes: the answer is still on its way.
    QTest::newRow("native, one byte short")
        << C::GetBright << one << false << false << QByteArrayList{native.left(5)} << "waiting";
    QTest::newRow("native, spoiled") << C::GetBright << one << false << false
                                     << QByteArrayList{withBadCrc(native)} << "spoiled 0+6";
    QTest::newRow("native, spoiled after the echo")
        << C::GetBright << one << false << false << QByteArrayList{"Q", withBadCrc(native)}
        << "spoiled 5+6 echoed";
    QTest::newRow("native, spoiled in its address: still a spoiled answer")
        << C::GetBright << one << false << false
        << QByteArrayList{withCrc("01004302").replace(0, 1, "\x05")} << "spoiled 0+6";
    QTest::newRow("Modbus, spoiled in its function, after the echo")
        << C::GetBright << one << true << false
        << QByteArrayList{"Q", withCrc("0103020002").replace(1, 1, "\x07")} << "spoiled 8+7 echoed";
    // The 3 noise bytes plus the reply's first 3 make a 6-byte frame at 0 whose CRC fails; the
    // true reply follows at 3.
    QTest::newRow("native, noise that looks like the start, then the reply")
        << C::GetBright << one << false << false << QByteArrayList{bytes("010043"), native}
        << "reply 3+6 spoiled 0+6";
    // 7 bytes: a 6-byte candidate at 0 fails its CRC, and the 4 reply bytes at 3 wait for the
    // rest.
    QTest::newRow("native, noise in front of the reply still arriving")
        << C::GetBright << one << false << false << QByteArrayList{bytes("8BF694"), native.left(4)}
        << "spoiled 0+6 waiting";
    // A frame with a good CRC but another address is reported as foreign, not as the answer.
    QTest::newRow("native, another address")
        << C::GetBright << one << false << false << QByteArrayList{withCrc("0D004302")}
        << "foreign 0+6";
    QTest::newRow("native, another code") << C::GetBright << one << false << false
                                          << QByteArrayList{withCrc("01004402")} << "foreign 0+6";
    QTest::newRow("native, another address, then the reply")
        << C::GetBright << one << false << false << QByteArrayList{withCrc("0D004302"), native}
        << "reply 6+6 foreign 0+6";
    // The discovery reply starts at 8, after the echoed request, and is 7 bytes.
    QTest::newRow("native discovery, the echo in front")
        << C::GetTypeProt << kDiscoveryAddress << false << false
        << QByteArrayList{"Q", withCrc("0C00FF0000")} << "reply 8+7 echoed";

    QTest::newRow("Modbus, noise in front")
        << C::GetBright << one << true << false << QByteArrayList{bytes("73050C"), modbus}
        << "reply 3+7";
    QTest::newRow("Modbus, the echo in front") << C::GetBright << one << true << false
                                               << QByteArrayList{"Q", modbus} << "reply 8+7 echoed";
    // An exception answer is 5 bytes: slave, function with 0x80, code and CRC.
    QTest::newRow("Modbus, exception after noise")
        << C::GetBright << one << true << false << QByteArrayList{bytes("AA"), withCrc("018302")}
        << "reply 1+5";
    // Unlike a normal reply with a bad CRC, this is not reported even as spoiled.
    QTest::newRow("Modbus, exception with a bad CRC is no answer")
        << C::GetBright << one << true << false << QByteArrayList{bytes("018302C0F0")} << "nothing";
    QTest::newRow("Modbus, another slave")
        << C::GetBright << one << true << false << QByteArrayList{withCrc("0D03020002")}
        << "foreign 0+7";
    QTest::newRow("Modbus, another function")
        << C::GetBright << one << true << false << QByteArrayList{withCrc("0104020002")}
        << "foreign 0+7";
    QTest::newRow("Modbus, exception from another slave")
        << C::GetBright << one << true << false << QByteArrayList{withCrc("028302")}
        << "foreign 0+5";
    // A single-register write is answered with the request itself.
    QTest::newRow("Modbus write, one copy: the answer")
        << C::SetBright << one << true << false << Q << "reply 0+8";
    // With echoKnown set, the first copy is taken for the echo and no answer is reported yet.
    QTest::newRow("Modbus write, one copy from a line known to echo: the echo")
        << C::SetBright << one << true << true << Q << "echoed";
    // The second copy, at 8, is the answer.
    QTest::newRow("Modbus write, two copies from a line known to echo")
        << C::SetBright << one << true << true << QByteArrayList{"Q", "Q"} << "reply 8+8 echoed";
}

void ReplySearchTest::findsTheAnswerAmongTheBytes()
{
    QFETCH(TListComand, command);
    QFETCH(uint16_t, address);
    QFETCH(bool, modbus);
    QFETCH(bool, echoKnown);
    QFETCH(QByteArrayList, received);
    QFETCH(QString, found);

    // Every row pushes 02, the byte the native answer carries.
    TQuery query = framehex::makeQuery(command, address, bytes("02"));
    RequestBuffer request{};
    buildRequest(query, request, modbus ? kProtocolModbus : kProtocolNative);
    const QByteArray sent = framehex::head(request, query.LengthOut);
    QByteArray line;
    // "Q" parts are replaced by the request exactly as built, so echoes match it byte for byte.
    for (const QByteArray &part : received)
        line += part == "Q" ? sent : part;

    // The sent bytes are passed so the search can recognise the echo; echoKnown says the line has
    // echoed before.
    const ExpectedReply expected{ReplyOrigin::of(request, command, modbus),
                                 query.LengthIn,
                                 {request.data(), query.LengthOut},
                                 echoKnown};
    const ReplySearch search = ReplySearch::in(
        {reinterpret_cast<const uint8_t *>(line.constData()), std::size_t(line.size())}, expected);
    QCOMPARE(described(search), found);
}

QTEST_APPLESS_MAIN(ReplySearchTest)
#include "tst_replysearch.moc"
