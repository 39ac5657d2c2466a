/*
 * Checks the Telnet layer of a serial server link: TelnetFilter splits a byte stream into data and
 * TelnetEvent records, Telnet::escaped doubles 0xFF, ComPortNegotiation answers the server and
 * tracks its progress, and lineAddress parses port names. The helpers turn hex text into bytes and
 * back, and render events as "VERB option" text so a table row reads like the stream. answersTo
 * runs a server stream through a fresh filter and hands each event to the negotiation, joining the
 * replies. A negotiation keeps its state across answersTo calls, so each test calls opening()
 * first and then feeds the server's bytes in order.
 */
#include "comportnegotiation.h"
#include "lineaddress.h"
#include "telnetfilter.h"

#include <QTest>

namespace {

std::vector<uint8_t> bytes(const char *hex)
{
    // QByteArray::fromHex skips characters that are not hex digits, so spaced text such as "ff fd
    // 2c" parses to three bytes.
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

QByteArray hex(const std::vector<uint8_t> &data)
{
    // Space-separated lower-case hex, so results compare directly with the table strings; an empty
    // vector gives an empty QByteArray.
    return QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()))
        .toHex(' ');
}

// Events as text, so that a table row reads as the stream does: "DO 44", "SB 44: 65 00 00 4b 00".
QStringList described(const std::vector<TelnetEvent> &events)
{
    // Indexed by int(event.kind), so this order must match the enum's; the option prints in
    // decimal, so 0x2c shows as "DO 44", while a payload prints in hex.
    static const char *const kNames[] = {"WILL", "WONT", "DO", "DONT", "SB"};
    QStringList texts;
    for (const TelnetEvent &event : events) {
        QString text = QStringLiteral("%1 %2").arg(kNames[int(event.kind)]).arg(event.option);
        if (event.kind == TelnetEvent::Kind::Subnegotiation)
            text += QStringLiteral(": ") + QString::fromLatin1(hex(event.payload));
        texts << text;
    }
    return texts;
}

// Feeds the negotiation the server's stream and returns what the client sends back.
QByteArray answersTo(ComPortNegotiation &negotiation, const char *serverHex)
{
    // A new filter per call means no half-read command carries over between calls; only the
    // negotiation's own state persists.
    TelnetFilter filter;
    TelnetFilter::Output output;
    const std::vector<uint8_t> stream = bytes(serverHex);
    // The data part of the output is ignored; only the events reach the negotiation.
    filter.feed(stream.data(), stream.size(), output);
    std::vector<uint8_t> sent;
    for (const TelnetEvent &event : output.events) {
        const std::vector<uint8_t> answer = negotiation.answer(event);
        sent.insert(sent.end(), answer.begin(), answer.end());
    }
    return hex(sent);
}

} // namespace

// The Telnet stream of a serial server: data and commands apart, 0xFF doubled and undoubled, the
// COM-PORT option negotiated; and the port names that lead to a server.
class TestTelnet : public QObject
{
    Q_OBJECT

private slots:
    void filterSeparatesDataFromCommands_data();
    void filterSeparatesDataFromCommands();
    void escapingDoublesEveryFF();
    void negotiationAnswersEachRequestOnce_data();
    void negotiationAnswersEachRequestOnce();
    void lineSettingsFollowTheServersConsent();
    void purgeNamesTheBuffers();
    void portNamesLeadToTheirLine_data();
    void portNamesLeadToTheirLine();
};

void TestTelnet::filterSeparatesDataFromCommands_data()
{
    // Each piece goes through a separate feed call, so rows test state kept inside the filter
    // between reads.
    QTest::addColumn<QStringList>("pieces"); // hex, fed one after another
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("plain data") << QStringList{"01 03 00 64"} << QByteArray("01 03 00 64")
                                << QStringList{};
    QTest::newRow("doubled FF is one data byte")
        << QStringList{"01 ff ff 02"} << QByteArray("01 ff 02") << QStringList{};
    QTest::newRow("doubled FF split between reads")
        << QStringList{"01 ff", "ff 02"} << QByteArray("01 ff 02") << QStringList{};
    // First ff waits as a lone IAC, the next completes it into data ff, the third waits again and
    // the fourth completes it: two data bytes.
    QTest::newRow("FF FF FF FF split in every place")
        << QStringList{"ff", "ff ff", "ff"} << QByteArray("ff ff") << QStringList{};
    // ff fd 2c is DO 44, ff fb 00 WILL 0, ff fc 01 WONT 1, ff fe 03 DONT 3; only 01 02 03 are
    // data.
    QTest::newRow("negotiations between data")
        << QStringList{"01 ff fd 2c 02 ff fb 00 ff fc 01 ff fe 03 03"} << QByteArray("01 02 03")
        << QStringList{"DO 44", "WILL 0", "WONT 1", "DONT 3"};
    QTest::newRow("negotiation split after IAC and after the verb")
        << QStringList{"ff", "fd", "2c 05"} << QByteArray("05") << QStringList{"DO 44"};
    // The payload excludes the option byte 2c and the closing ff f0, and 07 after SE is ordinary
    // data again.
    QTest::newRow("subnegotiation: the baud rate acknowledged")
        << QStringList{"ff fa 2c 65 00 00 4b 00 ff f0 07"} << QByteArray("07")
        << QStringList{"SB 44: 65 00 00 4b 00"};
    // Inside the subnegotiation ff ff also stands for one ff, and the split falls between the two.
    QTest::newRow("subnegotiation with a doubled FF, split inside the escape")
        << QStringList{"ff fa 2c 6b ff", "ff ff f0 08"} << QByteArray("08")
        << QStringList{"SB 44: 6b ff"};
    // The event appears only once f0 arrives in the second piece; no data byte results.
    QTest::newRow("subnegotiation split before SE")
        << QStringList{"ff fa 2c 65 00 00 25 80 ff", "f0"} << QByteArray()
        << QStringList{"SB 44: 65 00 00 25 80"};
    QTest::newRow("NOP and go-ahead are dropped")
        << QStringList{"01 ff f1 02 ff f9 03"} << QByteArray("01 02 03") << QStringList{};
    // With no option byte between ff fa and ff f0, no event is reported and 04 is still data.
    QTest::newRow("an empty subnegotiation is no event")
        << QStringList{"ff fa ff f0 04"} << QByteArray("04") << QStringList{};
}

void TestTelnet::filterSeparatesDataFromCommands()
{
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, events);
    TelnetFilter filter;
    TelnetFilter::Output output;
    for (const QString &piece : pieces) {
        // Each piece goes through bytes(), and the same filter and output gather all pieces.
        const std::vector<uint8_t> stream = bytes(piece.toLatin1().constData());
        filter.feed(stream.data(), stream.size(), output);
    }
    QCOMPARE(hex(output.data), data);
    QCOMPARE(described(output.events), events);
}

void TestTelnet::escapingDoublesEveryFF()
{
    // All 256 byte values, exactly one of them 0xFF, so escaping adds one byte: 257.
    std::vector<uint8_t> all(256);
    for (int value = 0; value < 256; ++value)
        all[size_t(value)] = uint8_t(value);
    const std::vector<uint8_t> stream = Telnet::escaped(all.data(), all.size());
    QCOMPARE(stream.size(), size_t(257));
    // The filter takes back exactly what was escaped, however the stream is cut.
    for (size_t cut = 0; cut <= stream.size(); cut += 37) {
        TelnetFilter filter;
        TelnetFilter::Output output;
        filter.feed(stream.data(), cut, output);
        filter.feed(stream.data() + cut, stream.size() - cut, output);
        QCOMPARE(output.data, all);
        QVERIFY(output.events.empty());
    }
}

void TestTelnet::negotiationAnswersEachRequestOnce_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("answer");

    // opening() already sent WILL 0 and DO 0, so the server's DO 0 and WILL 0 confirm it and need
    // no reply.
    QTest::newRow("binary both ways, already asked for: no answer")
        << QByteArray("ff fd 00 ff fb 00") << QByteArray();
    QTest::newRow("go-ahead suppressed: agreed")
        << QByteArray("ff fb 03") << QByteArray("ff fd 03");
    // The second WILL 1 gets no reply because the refusal is remembered.
    QTest::newRow("echo offered: refused once")
        << QByteArray("ff fb 01 ff fb 01") << QByteArray("ff fe 01");
    QTest::newRow("terminal type asked: refused once")
        << QByteArray("ff fd 18 ff fd 18") << QByteArray("ff fc 18");
    QTest::newRow("binary withdrawn by the server: acknowledged")
        << QByteArray("ff fc 00") << QByteArray("ff fe 00");
    // After DONT 1 the option is off, so the following WONT 1 draws nothing.
    QTest::newRow("refusing what is off already: no answer")
        << QByteArray("ff fb 01 ff fc 01") << QByteArray("ff fe 01");
    // 0x65 carries a speed of 0x2580 = 9600, but no DO 44 has arrived and no speed was sent, so it
    // is ignored.
    QTest::newRow("a speed acknowledged before it was sent: not ready")
        << QByteArray("ff fa 2c 65 00 00 25 80 ff f0") << QByteArray();
}

void TestTelnet::negotiationAnswersEachRequestOnce()
{
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, answer);
    ComPortNegotiation negotiation(9600);
    // opening() offers WILL 44 and WILL 0 and asks DO 0, before any server bytes.
    QCOMPARE(hex(negotiation.opening()), QByteArray("ff fb 2c ff fb 00 ff fd 00"));
    QCOMPARE(answersTo(negotiation, server.constData()), answer);
    // No row completes the COM-PORT exchange, so every row ends still negotiating.
    QCOMPARE(negotiation.progress(), ComPortNegotiation::Progress::Negotiating);
}

void TestTelnet::lineSettingsFollowTheServersConsent()
{
    // 19200 = 0x4b00; 8 data bits, no parity (1), one stop bit (1), no flow control (1), DTR on
    // (8), RTS on (11).
    ComPortNegotiation agreed(19200);
    agreed.opening();
    // Each setting is a subnegotiation with command 1 to 5 and its value; the speed goes as four
    // bytes, most significant first, so 19200 is 00 00 4b 00.
    QCOMPARE(answersTo(agreed, "ff fd 2c"),
             QByteArray("ff fa 2c 01 00 00 4b 00 ff f0 ff fa 2c 02 08 ff f0 ff fa 2c 03 01 ff f0 "
                        "ff fa 2c 04 01 ff f0 ff fa 2c 05 01 ff f0 ff fa 2c 05 08 ff f0 "
                        "ff fa 2c 05 0b ff f0"));
    // Sent once, however often the server says it.
    QCOMPARE(answersTo(agreed, "ff fd 2c"), QByteArray());
    // The modem lines unanswered: ready as soon as the speed is acknowledged.
    QCOMPARE(answersTo(agreed, "ff fa 2c 66 08 ff f0 ff fa 2c 67 01 ff f0"), QByteArray());
    // Server replies carry the command code plus 100: 0x66 answers data size 2 and 0x67 parity 3,
    // yet neither makes the line ready.
    QCOMPARE(agreed.progress(), ComPortNegotiation::Progress::Negotiating);
    QCOMPARE(answersTo(agreed, "ff fa 2c 65 00 00 4b 00 ff f0"), QByteArray());
    QCOMPARE(agreed.progress(), ComPortNegotiation::Progress::Ready);

    // A speed with an FF byte in it goes out doubled.
    ComPortNegotiation odd(0x0001C2FF);
    odd.opening();
    QVERIFY(answersTo(odd, "ff fd 2c").startsWith("ff fa 2c 01 00 01 c2 ff ff ff f0"));

    ComPortNegotiation refused(9600);
    refused.opening();
    // DONT 44 is answered with WONT 44 and the negotiation stops as Refused.
    QCOMPARE(answersTo(refused, "ff fe 2c"), QByteArray("ff fc 2c"));
    QCOMPARE(refused.progress(), ComPortNegotiation::Progress::Refused);
}

void TestTelnet::purgeNamesTheBuffers()
{
    // Purge uses command 0x0c with a mask: 1 for the first argument, 2 for the second, 3 for both;
    // with neither, nothing is sent.
    QCOMPARE(hex(ComPortNegotiation::purge(true, true)), QByteArray("ff fa 2c 0c 03 ff f0"));
    QCOMPARE(hex(ComPortNegotiation::purge(true, false)), QByteArray("ff fa 2c 0c 01 ff f0"));
    QCOMPARE(hex(ComPortNegotiation::purge(false, true)), QByteArray("ff fa 2c 0c 02 ff f0"));
    QCOMPARE(hex(ComPortNegotiation::purge(false, false)), QByteArray());
}

void TestTelnet::portNamesLeadToTheirLine_data()
{
    using Kind = LineAddress::Kind;
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("tcpPort");

    // Plain device and COM names are Serial with an empty host and TCP port 0.
    QTest::newRow("device path") << "/dev/ttyUSB0" << Kind::Serial << "" << 0;
    QTest::newRow("Windows name") << "COM3" << Kind::Serial << "" << 0;
    QTest::newRow("rfc2217") << "rfc2217://192.168.0.10:4001" << Kind::Rfc2217 << "192.168.0.10"
                             << 4001;
    QTest::newRow("scheme in capitals")
        << "RFC2217://gw.plant:2217" << Kind::Rfc2217 << "gw.plant" << 2217;
    QTest::newRow("tcp") << "tcp://127.0.0.1:7000" << Kind::RawTcp << "127.0.0.1" << 7000;
    QTest::newRow("socket") << "socket://gw:7000" << Kind::RawTcp << "gw" << 7000;
    // The brackets around an IPv6 literal are not part of the host.
    QTest::newRow("IPv6") << "tcp://[::1]:7000" << Kind::RawTcp << "::1" << 7000;
    // Every Invalid row also expects an empty host and port 0.
    QTest::newRow("no TCP port") << "rfc2217://gw" << Kind::Invalid << "" << 0;
    QTest::newRow("no host") << "tcp://:7000" << Kind::Invalid << "" << 0;
    QTest::newRow("port out of range") << "tcp://gw:70000" << Kind::Invalid << "" << 0;
    QTest::newRow("a path after the port") << "tcp://gw:7000/x" << Kind::Invalid << "" << 0;
    // Only rfc2217, tcp and socket are schemes here; any other text is taken as a serial port
    // name.
    QTest::newRow("unknown scheme is a name") << "ftp://gw:21" << Kind::Serial << "" << 0;
}

void TestTelnet::portNamesLeadToTheirLine()
{
    QFETCH(QString, name);
    QFETCH(LineAddress::Kind, kind);
    QFETCH(QString, host);
    QFETCH(int, tcpPort);
    const LineAddress address = lineAddress(name);
    QCOMPARE(address.kind, kind);
    QCOMPARE(address.host, host);
    QCOMPARE(int(address.tcpPort), tcpPort);
    // A server's name is made back from its parts the way the operator would type it.
    if (kind == LineAddress::Kind::Rfc2217)
        QCOMPARE(networkPortName(kind, host, quint16(tcpPort)), name.toLower());
    if (kind == LineAddress::Kind::RawTcp && name.startsWith(u"tcp"))
        QCOMPARE(networkPortName(kind, host, quint16(tcpPort)), name);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestTelnet)
#include "tst_telnet.moc"
