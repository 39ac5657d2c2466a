// Whether a reply comes from where its request went: the address (the slave over Modbus) and,
// over Modbus, the function, with or without the exception bit.

#include "framehex.h"
#include "replyorigin.h"

#include <QTest>

using framehex::bytes;

class ReplyOriginTest : public QObject
{
    Q_OBJECT

private slots:
    void replyMatchesItsRequest_data();
    void replyMatchesItsRequest();
};

void ReplyOriginTest::replyMatchesItsRequest_data()
{
    // reply holds only the first bytes of an answer; matches() is given a pointer and no length.
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<uint16_t>("address");
    QTest::addColumn<bool>("modbus");
    QTest::addColumn<QByteArray>("reply"); // its first bytes
    QTest::addColumn<bool>("matches");

    using C = TListComand;
    // A native address is two bytes, low byte first: 300 is 2C 01, and both bytes must agree.
    QTest::newRow("native, same address")
        << C::GetBright << uint16_t(300) << false << bytes("2C0143") << true;
    QTest::newRow("native, high byte differs")
        << C::GetBright << uint16_t(300) << false << bytes("2C0043") << false;
    QTest::newRow("native, low byte differs")
        << C::GetBright << uint16_t(300) << false << bytes("2D0143") << false;
    // The reply carries the device's own address (2A 00) rather than the discovery address, and
    // still matches.
    QTest::newRow("native discovery: the device's own address")
        << C::GetTypeProt << kDiscoveryAddress << false << bytes("2A00FF") << true;
    QTest::newRow("Modbus, same slave and function")
        << C::GetBright << uint16_t(1) << true << bytes("0103") << true;
    // 0x83 is function 03 with the exception bit 0x80 set; it matches just as 03 does.
    QTest::newRow("Modbus, exception to the same function")
        << C::GetBright << uint16_t(1) << true << bytes("0183") << true;
    QTest::newRow("Modbus, another slave")
        << C::GetBright << uint16_t(1) << true << bytes("0203") << false;
    QTest::newRow("Modbus, another function")
        << C::GetBright << uint16_t(1) << true << bytes("0106") << false;
    // With the exception bit taken off, 0x86 is function 06, not the 03 that was sent.
    QTest::newRow("Modbus, exception to another function")
        << C::GetBright << uint16_t(1) << true << bytes("0186") << false;
    QTest::newRow("Modbus discovery: the device's own slave")
        << C::GetTypeProt << kDiscoveryAddress << true << bytes("0C77") << true;
    QTest::newRow("Modbus discovery: another function")
        << C::GetTypeProt << kDiscoveryAddress << true << bytes("0C03") << false;
    // A native protocol switch is matched by the address the device answers from, 05 00 here, not
    // by the switch address.
    QTest::newRow("native protocol switch: answered from the device's own address")
        << C::SetTypeProt << kSwitchAddress << false << bytes("0500FE") << true;
    QTest::newRow("Modbus protocol switch: answered from slave 255")
        << C::SetTypeProt << kSwitchAddress << true << bytes("FF76") << true;
}

void ReplyOriginTest::replyMatchesItsRequest()
{
    QFETCH(TListComand, command);
    QFETCH(uint16_t, address);
    QFETCH(bool, modbus);
    QFETCH(QByteArray, reply);
    QFETCH(bool, matches);

    // No pushed bytes: the origin depends only on command, address and protocol.
    TQuery query = framehex::makeQuery(command, address, {});
    RequestBuffer request{};
    buildRequest(query, request, modbus ? kProtocolModbus : kProtocolNative);
    // The origin is read from the built request, so these rows also check what buildRequest put at
    // its head.
    const ReplyOrigin origin = ReplyOrigin::of(request, command, modbus);
    QCOMPARE(origin.matches(reinterpret_cast<const uint8_t *>(reply.constData())), matches);
}

QTEST_APPLESS_MAIN(ReplyOriginTest)
#include "tst_replyorigin.moc"
