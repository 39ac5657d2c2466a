// The command table, the request record, CRC, float byte order and the native request frame.

#include "framehex.h"

#include "floatcodec.h"

#include <QTest>

#include <bit>

using namespace framehex;
using C = TListComand;

namespace {

// A request buffer with a sentinel right behind it, to see a write past its end.
struct GuardedBuffer
{
    // Both members start zeroed; any non-zero guard byte after a build means the build wrote
    // beyond the buffer.
    RequestBuffer buffer{};
    std::array<uint8_t, 256> guard{};

    bool guardIntact() const
    {
        return std::all_of(guard.begin(), guard.end(), [](uint8_t b) { return b == 0; });
    }
};

class RecordingSender : public QuerySender
{
public:
    // Keeps the record's address, not a copy, so the test can check that the very same record was
    // handed over.
    void sendQuery(TQuery &query) override { sent.push_back(&query); }
    std::vector<TQuery *> sent;
};

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    void commandTableRow_data();
    void commandTableRow();
    void setNameAfterSetInfoKeepsTheTextInData();
    void resetRewindsWithoutClearingData();
    void pushIsRefusedOnceTheRecordIsFull();
    void queryHandsTheRecordToTheSender();

    void crcOfBytes_data();
    void crcOfBytes();
    void crcGoesOnTheLineAsItsHighByteFirst();
    void crcOfAWholeFrameIsZeroAndCatchesAnyFlippedBit_data();
    void crcOfAWholeFrameIsZeroAndCatchesAnyFlippedBit();

    void floatBytes_data();
    void floatBytes();

    void nativeFrame_data();
    void nativeFrame();
    void aFullRecordIsNeverWrittenPastTheBuffer();
};

void TestFrames::commandTableRow_data()
{
    QTest::addColumn<C>("command");
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lengthOut");
    QTest::addColumn<int>("lengthIn");

    // Lengths count the whole frame: GetAdr is 2 address bytes, 1 code and 2 CRC = 5; SetInfo adds
    // 64 text bytes, 2+1+64+2 = 69.
    QTest::newRow("SetPar, first") << C::SetPar << 0 << 0x01 << 12 << 6;
    QTest::newRow("GetVal") << C::GetVal << 4 << 0x40 << 6 << 10;
    QTest::newRow("SetAdr, code 0") << C::SetAdr << 7 << 0x00 << 7 << 6;
    QTest::newRow("GetAdr, no data") << C::GetAdr << 8 << 0x4A << 5 << 5;
    QTest::newRow("SetInfo, longest request") << C::SetInfo << 9 << 0x05 << 69 << 6;
    QTest::newRow("GetInfo, longest reply") << C::GetInfo << 10 << 0x45 << 5 << 69;
    QTest::newRow("SetYear") << C::SetYear << 16 << 0x0F << 8 << 6;
    // Zero rows give code 0 and both lengths 0.
    QTest::newRow("GetNumberOfProduce, zero row") << C::GetNumberOfProduce << 18 << 0 << 0 << 0;
    QTest::newRow("GetTypeProt") << C::GetTypeProt << 20 << 0xFF << 8 << 7;
    QTest::newRow("SetTypeProt") << C::SetTypeProt << 21 << 0xFE << 7 << 6;
    QTest::newRow("GetSpeed, zero row") << C::GetSpeed << 23 << 0 << 0 << 0;
    QTest::newRow("SetSpeed2, last") << C::SetSpeed2 << 24 << 0x04 << 6 << 6;
}

void TestFrames::commandTableRow()
{
    QFETCH(C, command);
    QFETCH(int, ordinal);
    QFETCH(int, code);
    QFETCH(int, lengthOut);
    QFETCH(int, lengthIn);

    QCOMPARE(int(command), ordinal);
    TQuery query;
    // SetName takes Code, LengthOut and LengthIn from the command's table row.
    query.SetName(command);
    QCOMPARE(query.Name(), command);
    QCOMPARE(int(query.Code), code);
    QCOMPARE(int(query.LengthOut), lengthOut);
    QCOMPARE(int(query.LengthIn), lengthIn);
}

void TestFrames::setNameAfterSetInfoKeepsTheTextInData()
{
    const QByteArray text(64, 'T');
    TQuery query = makeQuery(C::SetInfo, 7, text);

    // Switching the command rewinds IndexData to 0 but keeps Adr 7 and leaves Data untouched.
    query.SetName(C::GetVal);
    QCOMPARE(int(query.IndexData), 0);
    QCOMPARE(int(query.Code), 0x40);
    QCOMPARE(int(query.LengthOut), 6);
    QCOMPARE(int(query.LengthIn), 10);
    QCOMPARE(int(query.Adr), 7);

    // Pushes start at Data[1], so this one overwrites only the first 'T'; the other 63 remain
    // behind it.
    QVERIFY(query.Push(1));
    QCOMPARE(int(query.Data[1]), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&query.Data[2]), 63), text.mid(1));
}

void TestFrames::resetRewindsWithoutClearingData()
{
    // The two bytes 12 and 34 land in Data[1] and Data[2]; Data[0] is never written by a push.
    TQuery query = makeQuery(C::SetAdr, 1, bytes("1234"));
    QCOMPARE(int(query.IndexData), 2);
    QCOMPARE(int(query.Data[0]), 0);

    // Reset only rewinds the index, so the next push overwrites Data[1] and Data[2] still holds
    // 0x34.
    query.Reset();
    QCOMPARE(int(query.IndexData), 0);
    QCOMPARE(int(query.Data[2]), 0x34);
    QVERIFY(query.Push(0x56));
    QCOMPARE(int(query.Data[1]), 0x56);
    QCOMPARE(int(query.Data[2]), 0x34);
}

void TestFrames::pushIsRefusedOnceTheRecordIsFull()
{
    TQuery query;
    for (int i = 1; i <= TQuery::kDataCapacity; ++i)
        QVERIFY(query.Push(uint8_t(i)));
    // After kDataCapacity pushes the index stands at 127, with the last value 127 in Data[127].
    QCOMPARE(int(query.IndexData), 127);

    // A refused push leaves both the index and the data as they were.
    QVERIFY(!query.Push(0xEE));
    QCOMPARE(int(query.IndexData), 127);
    QCOMPARE(int(query.Data[127]), 127);
    QCOMPARE(int(query.Data[0]), 0);
}

void TestFrames::queryHandsTheRecordToTheSender()
{
    TQuery query;
    query.Query(); // no sender yet: nothing to do, nothing to crash

    RecordingSender sender;
    query.setSender(&sender);
    query.Query();
    QCOMPARE(sender.sent.size(), std::size_t(1));
    QCOMPARE(sender.sent.front(), &query);
}

void TestFrames::crcOfBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");

    // Empty input returns the starting register 0xFFFF.
    QTest::newRow("check string") << QByteArray("123456789") << 0x374B;
    QTest::newRow("nothing") << QByteArray() << 0xFFFF;
}

void TestFrames::crcOfBytes()
{
    QFETCH(QByteArray, data);
    QFETCH(int, expected);

    const auto *raw = reinterpret_cast<const uint8_t *>(data.constData());
    QCOMPARE(int(crc(raw, uint16_t(data.size()))), expected);
}

void TestFrames::crcGoesOnTheLineAsItsHighByteFirst()
{
    QByteArray frame("123456789xx");
    // The two CRC bytes replace the "xx" behind the nine data bytes, the high byte 0x37 first.
    appendCrc(reinterpret_cast<uint8_t *>(frame.data()), 9);
    QCOMPARE(frame.mid(9).toHex(' '), QByteArray("37 4b"));
}

void TestFrames::crcOfAWholeFrameIsZeroAndCatchesAnyFlippedBit_data()
{
    QTest::addColumn<QByteArray>("frame");

    // Each frame ends in its own CRC, high byte first, as appendCrc writes it.
    QTest::newRow("GetAdr to 1") << bytes("01004AA1F7");
    QTest::newRow("GetBright to 1") << bytes("01004361F1");
    QTest::newRow("GetVal p1 to 300") << bytes("2C014001A974");
    QTest::newRow("Modbus discovery") << bytes("FF77FFFF000121FB");
    QTest::newRow("Modbus GetVal") << bytes("010300000002C40B");
    QTest::newRow("Modbus SetBright") << bytes("010603EE0002687A");
    QTest::newRow("Modbus GetVal reply") << bytes("0103040000"
                                                  "42C8CB05");
    QTest::newRow("converted GetVal reply") << bytes("01004042C8000000C968");
    QTest::newRow("Modbus exception") << bytes("018302C0F1");
}

void TestFrames::crcOfAWholeFrameIsZeroAndCatchesAnyFlippedBit()
{
    QFETCH(QByteArray, frame);

    auto *raw = reinterpret_cast<uint8_t *>(frame.data());
    const auto size = uint16_t(frame.size());
    QCOMPARE(int(crc(raw, size)), 0);
    // Flips one bit at a time and restores it afterwards; a five-byte frame gives 40 single-bit
    // checks.
    for (int bit = 0; bit < size * 8; ++bit) {
        raw[bit / 8] ^= uint8_t(1 << bit % 8);
        QVERIFY2(crc(raw, size) != 0, qPrintable(QString("bit %1").arg(bit)));
        raw[bit / 8] ^= uint8_t(1 << bit % 8);
    }
}

void TestFrames::floatBytes_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<float>("value");

    // Native order is most significant byte first: 100.0f is the pattern 0x42C80000, sent as 42 C8
    // 00 00.
    QTest::newRow("zero") << bytes("00000000") << 0.0f;
    QTest::newRow("173.2") << bytes("432D3333") << 173.2f;
    QTest::newRow("-1.5") << bytes("BFC00000") << -1.5f;
    QTest::newRow("100") << bytes("42C80000") << 100.0f;
    QTest::newRow("1000") << bytes("447A0000") << 1000.0f;
    QTest::newRow("0.5") << bytes("3F000000") << 0.5f;
    QTest::newRow("smallest denormal") << bytes("00000001") << std::bit_cast<float>(1u);
}

// Both directions of one table; compared as bit patterns, so the nearest single must be exact.
void TestFrames::floatBytes()
{
    QFETCH(QByteArray, native);
    QFETCH(float, value);

    const float decoded = decodeFloat(reinterpret_cast<const uint8_t *>(native.constData()));
    QCOMPARE(std::bit_cast<uint32_t>(decoded), std::bit_cast<uint32_t>(value));

    // Pre-filled with 0xAA, so any byte encodeFloat fails to write shows in the comparison.
    QByteArray encoded(4, '\xAA');
    encodeFloat(value, reinterpret_cast<uint8_t *>(encoded.data()));
    QCOMPARE(encoded.toHex(' '), native.toHex(' '));
}

void TestFrames::nativeFrame_data()
{
    QTest::addColumn<C>("command");
    QTest::addColumn<int>("adr");
    QTest::addColumn<QByteArray>("pushed");
    // Bytes put into the buffer before the build, to show which positions the build leaves alone.
    QTest::addColumn<QByteArray>("before"); // the start of the buffer left by earlier frames
    QTest::addColumn<QByteArray>("expected");

    const QByteArray none;
    // A full SetInfo frame to address 0 whose 64 'x' (0x78) bytes stay in the buffer.
    const QByteArray earlierText = withCrc("000005" + QByteArray(64, 'x').toHex());

    QTest::newRow("GetAdr to 1") << C::GetAdr << 1 << none << none << bytes("01004AA1F7");
    QTest::newRow("GetBright to 1") << C::GetBright << 1 << none << none << bytes("01004361F1");
    // 300 is 0x012C, sent as 2C 01, then code 40, parameter 01 and the CRC A9 74.
    QTest::newRow("GetVal p1 to 300, address low byte first")
        << C::GetVal << 300 << bytes("01") << none << bytes("2C014001A974");
    // Address 01 00, code 01, then parameter 01, 173.2 as 43 2D 33 33, unit 03 and 02: 2+1+7+2 =
    // 12 bytes.
    QTest::newRow("SetPar p1 173.2 unit 3 d 2") << C::SetPar << 1 << bytes("01432D33330302") << none
                                                << withCrc("010001"
                                                           "01432D33330302");
    QTest::newRow("SetInfo, 64 bytes") << C::SetInfo << 2 << QByteArray(64, 'x') << none
                                       << withCrc("020005" + QByteArray(64, 'x').toHex());
    // SetTypeProt is 7 bytes long, so only 2C 01 fit before the CRC, which covers the pushed AA
    // BB.
    QTest::newRow("surplus pushes lie where the CRC goes")
        << C::SetTypeProt << 0 << bytes("2C01AABB") << none << withCrc("0000FE2C01");
    // 30719 is 0x77FF, sent as FF 77; the three bytes after code FF are not written, so a fresh
    // buffer shows zeros.
    QTest::newRow("discovery before any longer frame: zeros")
        << C::GetTypeProt << 30719 << none << none << withCrc("FF77FF000000");
    // The same three positions now hold 0x78 left from the earlier text frame.
    QTest::newRow("discovery after a text: left-over bytes")
        << C::GetTypeProt << 30719 << none << earlierText << withCrc("FF77FF787878");
    QTest::newRow("native SetTypeProt, second byte left over")
        << C::SetTypeProt << 0 << bytes("05") << earlierText << withCrc("0000FE0578");
}

void TestFrames::nativeFrame()
{
    QFETCH(C, command);
    QFETCH(int, adr);
    QFETCH(QByteArray, pushed);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, expected);

    TQuery query = makeQuery(command, uint16_t(adr), pushed);
    RequestBuffer buffer{};
    fill(buffer, before);
    buildRequest(query, buffer, kProtocolNative);

    // The built frame is exactly LengthOut bytes long.
    QCOMPARE(int(query.LengthOut), expected.size());
    QCOMPARE(head(buffer, query.LengthOut).toHex(' '), expected.toHex(' '));
}

void TestFrames::aFullRecordIsNeverWrittenPastTheBuffer()
{
    TQuery query;
    // Fills all 127 data bytes with 0x55 until a push is refused.
    while (query.Push(0x55)) {
    }
    query.LengthOut = 255; // no command is this long; the build must still stay inside

    GuardedBuffer guarded;
    buildNativeFrame(query, guarded.buffer);
    QVERIFY(guarded.guardIntact());
    // The last buffer byte holds 0x55, so the build ran to the buffer's end and stopped there.
    QCOMPARE(int(guarded.buffer.back()), 0x55);
}

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TestFrames)
#include "tst_frames.moc"
