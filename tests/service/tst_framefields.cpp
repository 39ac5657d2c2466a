/*
 * Checks, row by row, that decodeFields turns a recorded transaction (command, protocol flag,
 * request and reply bytes, and outcome) into the address, parameter and value texts shown for it.
 * The data function builds most frames with withCrc, which appends a checksum, and uses bytes
 * where a row needs a reply whose checksum is wrong or that stops short. The test function copies
 * each row into a TraceRecord and compares the three decoded strings with the expected columns.
 */
#include "framefields.h"
#include "framehex.h"

#include <QTest>

using framehex::bytes;
using framehex::withCrc;

// Lets QTest keep LineOutcome values in a data column and hand them back through QFETCH.
Q_DECLARE_METATYPE(LineOutcome)

class FrameFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void transactionsAreDecodedIntoTheDevicesTerms_data();
    void transactionsAreDecodedIntoTheDevicesTerms();
};

void FrameFieldsTest::transactionsAreDecodedIntoTheDevicesTerms_data()
{
    // The first five columns fill the TraceRecord. The last three are the texts expected back, and
    // an empty string means decodeFields leaves that field blank.
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<bool>("modbus");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<LineOutcome>("outcome");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("value");

    using C = TListComand;
    const auto good = LineOutcome::Good;
    QTest::newRow("native reading: float, most significant byte first")
        << C::GetVal << false << withCrc("0C014002") << withCrc("0C01404148000000") << good << "268"
        << "2"
        << "12.5";
    QTest::newRow("Modbus reading: registers swapped, parameter from the register")
        << C::GetVal << true << withCrc("010300040002") << withCrc("0103040000C148") << good << "1"
        << "2"
        << "-12.5";
    QTest::newRow("Modbus description of parameter 3")
        << C::GetPar << true << withCrc("010300740004") << QByteArray() << LineOutcome::NoReply
        << "1"
        << "3"
        << "";
    QTest::newRow("native brightness")
        << C::GetBright << false << withCrc("010043") << withCrc("01004302") << good << "1"
        << ""
        << "2";
    QTest::newRow("Modbus brightness")
        << C::GetBright << true << withCrc("010303EE0001") << withCrc("0103020001") << good << "1"
        << ""
        << "1";
    // The reply is built with bytes rather than withCrc, so its checksum does not match. With the
    // ChecksumError outcome the address and parameter are still expected, but the value stays
    // empty.
    QTest::newRow("checksum error: no value is trusted")
        << C::GetVal << false << withCrc("01004001") << bytes("01004041480000000000")
        << LineOutcome::ChecksumError << "1"
        << "1"
        << "";
    QTest::newRow("exception: no value") << C::GetVal << true << withCrc("010300000002")
                                         << withCrc("018302") << LineOutcome::ModbusException << "1"
                                         << "1"
                                         << "";
    // The reply stops partway while the outcome still says Good. Address and parameter are still
    // expected, but no value is produced from the short reply.
    QTest::newRow("good reading cut short: no value read past it")
        << C::GetVal << false << withCrc("0C014002") << bytes("0C014041") << good << "268"
        << "2"
        << "";
    QTest::newRow("write: address only")
        << C::SetBright << false << withCrc("01000301") << withCrc("01000300") << good << "1"
        << ""
        << "";
    // With an empty request and no reply, every field is expected empty.
    QTest::newRow("no request bytes")
        << C::GetBright << false << QByteArray() << QByteArray() << LineOutcome::NoReply << ""
        << ""
        << "";
}

void FrameFieldsTest::transactionsAreDecodedIntoTheDevicesTerms()
{
    QFETCH(TListComand, command);
    QFETCH(bool, modbus);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(LineOutcome, outcome);

    TraceRecord record;
    record.command = command;
    record.modbus = modbus;
    record.request = request;
    record.reply = reply;
    record.outcome = outcome;
    // Only the five input fields are set; everything else in the TraceRecord keeps its
    // default-constructed value.
    const FrameFields fields = decodeFields(record);
    QTEST(fields.address, "address");
    QTEST(fields.parameter, "parameter");
    QTEST(fields.value, "value");
}

QTEST_MAIN(FrameFieldsTest)
#include "tst_framefields.moc"
