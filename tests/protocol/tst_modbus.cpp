// The Modbus RTU form of the requests and the conversion of Modbus replies to native replies.

#include "framehex.h"

#include "modbus.h"

#include <QTest>

using namespace framehex;
using C = TListComand;

namespace {

// The normal reply of slave 1 to a read of holding registers: the register bytes (hex) behind
// slave, function and byte count, then the CRC.
QByteArray readReply(const QByteArray &registersHex)
{
    // The byte count is the number of register bytes: readReply("0005") gives
    // withCrc("0103020005").
    const auto count = uint8_t(bytes(registersHex).size());
    return withCrc("0103" + QByteArray(1, char(count)).toHex() + registersHex);
}

// Sends the record in Modbus mode into a zeroed buffer, the way Query builds it.
RequestBuffer modbusRequest(TQuery &query)
{
    // Zeroed so that bytes past LengthOut are the same from one build to the next, which lets the
    // native comparison look at a fixed 16 bytes.
    RequestBuffer buffer{};
    buildRequest(query, buffer, kProtocolModbus);
    return buffer;
}

// Converts `reply` as the answer to a request whose first byte was `slave`; returns the native
// reply, cut to the length the conversion sets.
QByteArray convert(C command, uint8_t slave, const QByteArray &reply)
{
    // Only the slave byte of the request is set; the rows show the native address being taken from
    // it, not from the reply.
    RequestBuffer request{};
    request[0] = slave;
    ReplyBuffer buffer{};
    fill(buffer, reply);
    // In: the reply's size. Out: the native frame's length, which head() then cuts to.
    auto length = uint8_t(reply.size());
    convertModbusReply(command, request, buffer, length);
    return head(buffer, length);
}

} // namespace

// Each _data slot fills rows and the slot of the same name runs once per row.
class TestModbus : public QObject
{
    Q_OBJECT

private slots:
    void requestMapping_data();
    void requestMapping();
    void commandsWithoutAModbusFormStayNative_data();
    void commandsWithoutAModbusFormStayNative();
    void replyConversion_data();
    void replyConversion();
    void negativeSetpointSurvivesTheRoundTrip();
    void nativeAnswersToTheModbusDiscovery_data();
    void nativeAnswersToTheModbusDiscovery();
};

void TestModbus::requestMapping_data()
{
    // adr is the unit's address, pushed the bytes the native request carries, expected the whole
    // Modbus frame with its CRC, lengthIn the reply length the query then waits for.
    QTest::addColumn<C>("command");
    QTest::addColumn<int>("adr");
    QTest::addColumn<QByteArray>("pushed");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("lengthIn");

    const QByteArray none;
    // 12 characters six times is 72, cut to the 64 the frame carries.
    const QByteArray text = QByteArray("Pultimo-485 ").repeated(6).left(64);

    // Pushed low byte first (34 12), the register value goes out high byte first (12 34) in a
    // single-register write (function 06).
    QTest::newRow("SetAdr 0x1234, sent low byte first")
        << C::SetAdr << 1 << bytes("3412") << withCrc("010603EA1234") << 8;
    // The four value bytes go out with their two words swapped (3333 432D), then unit and d each
    // in a register of its own: a write of 4 registers, 8 bytes (function 10).
    QTest::newRow("SetPar p2 173.2 unit 3 d 2")
        << C::SetPar << 1 << bytes("02432D33330302") << withCrc("0110006C000408 3333432D 0003 0002")
        << 8;
    // Differs from the p2 row only in the parameter byte and in the start register, which here
    // needs both of its bytes.
    QTest::newRow("SetPar p40, start in 16 bits")
        << C::SetPar << 1 << bytes("28432D33330302") << withCrc("0110019C000408 3333432D 0003 0002")
        << 8;
    QTest::newRow("SetSpeed 5") << C::SetSpeed << 1 << bytes("05") << withCrc("010603F60005") << 8;
    // The CRC is written out here rather than made by withCrc, so the CRC bytes themselves are
    // checked.
    QTest::newRow("SetBright 2") << C::SetBright << 1 << bytes("02") << bytes("010603EE0002687A")
                                 << 8;
    QTest::newRow("SetSpeed2 3") << C::SetSpeed2 << 1 << bytes("03") << withCrc("010603F80003")
                                 << 8;
    // 74 = 7 bytes of slave, function, start, count and byte count, then the 64 text bytes (0x20
    // registers, 0x40 bytes), one 00 byte and 2 bytes of CRC.
    QTest::newRow("SetInfo, 74 bytes")
        << C::SetInfo << 1 << text << withCrc("0110044C002040" + text.toHex() + "00") << 8;
    // A one-byte setpoint goes out as one register (count 0001, byte count 02) through a
    // multiple-register write.
    QTest::newRow("SetUst1 10") << C::SetUst1 << 1 << bytes("0A") << withCrc("011000C8000102000A")
                                << 8;
    QTest::newRow("SetUst2 100") << C::SetUst2 << 1 << bytes("64") << withCrc("011000CA0001020064")
                                 << 8;
    QTest::newRow("SetNumberOfProduce 1234")
        << C::SetNumberOfProduce << 1 << bytes("D204") << withCrc("010603F004D2") << 8;
    QTest::newRow("SetYearMB 24") << C::SetYearMB << 1 << bytes("1800") << withCrc("010603F20018")
                                  << 8;
    // Two registers read, so the reply is 9 bytes: slave, function, byte count, 4 data bytes, 2
    // CRC. The same rule gives 13 for 4 registers, 7 for 1, 17 for 6 and 69 for 32.
    QTest::newRow("GetVal p1") << C::GetVal << 1 << bytes("01") << bytes("010300000002C40B") << 9;
    QTest::newRow("GetVal p3") << C::GetVal << 1 << bytes("03") << withCrc("010300080002") << 9;
    QTest::newRow("GetPar p3") << C::GetPar << 1 << bytes("03") << withCrc("010300740004") << 13;
    // Unlike the SetPar p40 row, the start register for this read fits in its low byte.
    QTest::newRow("GetPar p40, register in 8 bits")
        << C::GetPar << 1 << bytes("28") << withCrc("0103009C0004") << 13;
    QTest::newRow("GetBright") << C::GetBright << 1 << none << withCrc("010303EE0001") << 7;
    // 300 is 0x012C; only its low byte 0x2C becomes the slave.
    QTest::newRow("GetBright to 300: slave 0x2C")
        << C::GetBright << 300 << none << withCrc("2C0303EE0001") << 7;
    QTest::newRow("GetYear") << C::GetYear << 1 << none << withCrc("010303E80006") << 17;
    QTest::newRow("GetInfo") << C::GetInfo << 1 << none << withCrc("0103044C0020") << 69;
    QTest::newRow("GetUst1") << C::GetUst1 << 1 << none << withCrc("010300C80001") << 7;
    QTest::newRow("GetUst2") << C::GetUst2 << 1 << none << withCrc("010300CA0001") << 7;
    QTest::newRow("GetAdr") << C::GetAdr << 1 << none << withCrc("010303EA0001") << 7;
    // The pushed bytes follow FF 76 unchanged; the row's address 0 does not appear in the frame.
    QTest::newRow("SetTypeProt for 300, first two pushes")
        << C::SetTypeProt << 0 << bytes("2C010000") << withCrc("FF762C010000") << 7;
    QTest::newRow("GetTypeProt discovery")
        << C::GetTypeProt << 30719 << none << bytes("FF77FFFF000121FB") << 7;
}

void TestModbus::requestMapping()
{
    QFETCH(C, command);
    QFETCH(int, adr);
    QFETCH(QByteArray, pushed);
    QFETCH(QByteArray, expected);
    QFETCH(int, lengthIn);

    // Makes sure the row takes the Modbus path rather than falling back to the native form.
    QVERIFY(hasModbusMapping(command));
    TQuery query = makeQuery(command, uint16_t(adr), pushed);
    const RequestBuffer buffer = modbusRequest(query);

    // LengthOut must cover the whole frame, CRC included.
    QCOMPARE(int(query.LengthOut), expected.size());
    // Spaced hex, so a failure shows the bytes one by one.
    QCOMPARE(head(buffer, query.LengthOut).toHex(' '), expected.toHex(' '));
    QCOMPARE(int(query.LengthIn), lengthIn);
}

void TestModbus::commandsWithoutAModbusFormStayNative_data()
{
    QTest::addColumn<C>("command");
    QTest::addColumn<QByteArray>("pushed");

    QTest::newRow("SetMode") << C::SetMode << bytes("01");
    QTest::newRow("GetMode") << C::GetMode << QByteArray();
    QTest::newRow("SetYear") << C::SetYear << bytes("1804D2");
    QTest::newRow("GetNumberOfProduce") << C::GetNumberOfProduce << QByteArray();
    QTest::newRow("GetSpeed") << C::GetSpeed << QByteArray();
}

void TestModbus::commandsWithoutAModbusFormStayNative()
{
    QFETCH(C, command);
    QFETCH(QByteArray, pushed);

    // For these commands, Modbus mode must give the native bytes and lengths unchanged.
    QVERIFY(!hasModbusMapping(command));
    TQuery native = makeQuery(command, 1, pushed);
    RequestBuffer nativeBuffer{};
    buildRequest(native, nativeBuffer, kProtocolNative);

    TQuery query = makeQuery(command, 1, pushed);
    const RequestBuffer buffer = modbusRequest(query);
    QCOMPARE(query.LengthOut, native.LengthOut);
    QCOMPARE(query.LengthIn, native.LengthIn);
    // Both buffers start zeroed, so a fixed 16 bytes also checks that nothing is written past the
    // frame.
    QCOMPARE(head(buffer, 16).toHex(' '), head(nativeBuffer, 16).toHex(' '));
}

void TestModbus::replyConversion_data()
{
    QTest::addColumn<C>("command");
    QTest::addColumn<int>("slave"); // first byte of the request that was sent
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("native");

    // 30 characters three times is 90, cut to 64.
    const QByteArray text = QByteArray("Text of sixty-four characters ").repeated(3).left(64);

    // The registers arrive as 0000 then 42C8; the native data is 42 C8 00 00 followed by a 00
    // byte, so the word order is reversed. 01 00 is the native address, low byte first, and 40 is
    // the code.
    QTest::newRow("GetVal 100.0") << C::GetVal << 1
                                  << bytes("01030400"
                                           "0042C8CB05")
                                  << bytes("01004042C8000000C968");
    // The value's words are swapped back (432D3333); the high bytes AA and BB of the unit and d
    // registers are dropped and their low bytes 03 and 02 kept, then 00 ends the data.
    QTest::newRow("GetPar 173.2 unit 3 d 2") << C::GetPar << 1
                                             << readReply("3333432D"
                                                          "AA03"
                                                          "BB02")
                                             << withCrc("010041"
                                                        "432D3333"
                                                        "0302"
                                                        "00");
    // Register 0005 becomes the single byte 05.
    QTest::newRow("GetBright 5") << C::GetBright << 1 << readReply("0005") << withCrc("01004305");
    // The count is the first register's low byte (03), the number is the whole fifth register
    // (04D2) and the year is the last register's low byte (18); the other bytes are not carried
    // over.
    QTest::newRow("GetYear: count, number, year") << C::GetYear << 1
                                                  << readReply("1103"
                                                               "2122"
                                                               "0001"
                                                               "3132"
                                                               "04D2"
                                                               "4118")
                                                  << withCrc("010044"
                                                             "18"
                                                             "04D2"
                                                             "03");
    QTest::newRow("GetInfo") << C::GetInfo << 1 << readReply(text.toHex())
                             << withCrc("010045" + text.toHex());
    // 0A and then an extra 00: one data byte more than GetBright.
    QTest::newRow("GetUst1 10, one byte longer")
        << C::GetUst1 << 1 << readReply("000A") << withCrc("0100460A00");
    QTest::newRow("GetUst2 100") << C::GetUst2 << 1 << readReply("0064") << withCrc("0100476400");
    // The native frame begins with the register's low byte 2C rather than with the request's slave
    // 1.
    QTest::newRow("GetAdr 300: the register's low byte")
        << C::GetAdr << 1 << readReply("012C") << withCrc("2C004A");
    // The request went to slave FF, yet the native frame begins with the replying slave's 0C.
    QTest::newRow("GetTypeProt from slave 12")
        << C::GetTypeProt << 0xFF << withCrc("0C77000C01") << withCrc("0C00FF0001");
    QTest::newRow("SetTypeProt") << C::SetTypeProt << 0xFF << withCrc("FF762C0100")
                                 << withCrc("FF00000000");
    // A write's answer becomes address, 00, a per-command code, 00 and a CRC; the contents of the
    // Modbus answer are not carried over.
    QTest::newRow("SetBright echo")
        << C::SetBright << 1 << bytes("010603EE0002687A") << withCrc("01000300");
    QTest::newRow("SetAdr, code 0")
        << C::SetAdr << 1 << withCrc("010603EA1234") << withCrc("01000000");
    QTest::newRow("SetPar, write multiple")
        << C::SetPar << 1 << withCrc("0110006C0004") << withCrc("01000100");
    QTest::newRow("SetYearMB") << C::SetYearMB << 1 << withCrc("010603F20018")
                               << withCrc("01003200");
    // The reply says slave 01; the native address 2C comes from the request.
    QTest::newRow("native address from the request, not the reply")
        << C::SetUst1 << 0x2C << withCrc("011000C80001") << withCrc("2C000600");
}

void TestModbus::replyConversion()
{
    QFETCH(C, command);
    QFETCH(int, slave);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, native);

    QCOMPARE(convert(command, uint8_t(slave), reply).toHex(' '), native.toHex(' '));
}

void TestModbus::negativeSetpointSurvivesTheRoundTrip()
{
    // -5 as a byte is 0xFB.
    const auto minusFive = uint8_t(int8_t(-5));
    TQuery query = makeQuery(C::SetUst2, 1, QByteArray(1, char(minusFive)));
    const RequestBuffer request = modbusRequest(query);
    // Bytes 7 and 8 of a one-register multiple write: the value after slave, function, start (2),
    // count (2) and byte count.
    const QByteArray registerValue = head(request, 9).mid(7);
    // The high byte is 00, not FF: the byte is not sign-extended into the register.
    QCOMPARE(registerValue.toHex(' '), QByteArray("00 fb"));

    const QByteArray native = convert(C::GetUst2, 1, readReply(registerValue.toHex()));
    // native[3] is the value byte after the two address bytes and the code.
    QCOMPARE(int(int8_t(native[3])), -5);
}

void TestModbus::nativeAnswersToTheModbusDiscovery_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("address"); // -1: not a native unit's answer
    QTest::newRow("native unit 5") << withCrc("0500ff0000") << 5;
    // 2C 01 read low byte first is 300; the byte after the CRC does not stop the match.
    QTest::newRow("native unit 300, noise after") << withCrc("2c01ff0000") + "\x55" << 300;
    QTest::newRow("Modbus unit 12") << withCrc("0c77020001") << -1;
    // The same frame with its last data byte 01 instead of 00 gives no address.
    QTest::newRow("native unit that says it speaks Modbus") << withCrc("0500ff0001") << -1;
    // Byte 3 is changed after the CRC was computed, so the check fails.
    QTest::newRow("native answer, bad CRC") << withCrc("0500ff0000").replace(3, 1, "\x01") << -1;
    // Six of the frame's seven bytes.
    QTest::newRow("cut short") << withCrc("0500ff0000").left(6) << -1;
}

void TestModbus::nativeAnswersToTheModbusDiscovery()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, address);
    const auto answer = nativeDiscoveryAnswer(reinterpret_cast<const uint8_t *>(reply.constData()),
                                              int(reply.size()));
    // -1 stands for no answer, matching the address column's convention.
    QCOMPARE(answer ? int(answer->address) : -1, address);
}

// No application object is made.
QTEST_APPLESS_MAIN(TestModbus)
#include "tst_modbus.moc"
