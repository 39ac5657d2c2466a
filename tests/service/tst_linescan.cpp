#include "linescanner.h"
#include "servicefixture.h"

#include <QTest>

namespace {

const QList<int> kAllSpeeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

QString described(const FoundDevice &device)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(device.baud)
        .arg(device.protocol == kProtocolNative ? "ks" : "mb")
        .arg(device.address)
        .arg(device.serial.value_or(-1))
        .arg(device.year.value_or(-1));
}

// Runs a whole scan and returns what it found, in the order found.
QStringList scan(LineSession &session, const ScanPlan &plan)
{
    LineScanner scanner(session);
    QStringList found;
    QObject::connect(&scanner, &LineScanner::found,
                     [&](const FoundDevice &device) { found << described(device); });
    scanner.start(plan);
    if (!ServiceFixture::waitFor(scanner, &LineScanner::finished, 120000))
        qWarning("scan did not finish");
    if (!scanner.error().isEmpty())
        qWarning() << scanner.error();
    return found;
}

ScanPlan plan(const QList<int> &bauds, int lastAddress = 247, int marginMs = 20)
{
    return {bauds, {kProtocolNative, kProtocolModbus}, 1, lastAddress, marginMs};
}

// Several simulated devices answer from a thread of the test: on a machine busy with other tests
// a reply can come later than the wire time plus the default 20 ms.
constexpr int kBusyMachineMarginMs = 150;

DeviceState identity(int serial, int year)
{
    DeviceState state;
    state.serialNumber = uint16_t(serial);
    state.year = uint8_t(year);
    return state;
}

} // namespace

class TestLineScan : public QObject
{
    Q_OBJECT

private slots:
    void findsOneDeviceAtAnySpeedAndProtocol_data();
    void findsOneDeviceAtAnySpeedAndProtocol();
    void findsSeveralDevicesOnOneLine_data();
    void findsSeveralDevicesOnOneLine();
    void aNativeAnswerToTheModbusDiscoveryIsOneNativeUnit_data();
    void aNativeAnswerToTheModbusDiscoveryIsOneNativeUnit();
    void looksAgainWhereRepliesCameInPieces();
    void findsAUnitWhoseReplyCameDuringTheNextAddress();
    void findsNothingOnASilentLine();
    void timeoutFollowsTheWire();
};

void TestLineScan::findsOneDeviceAtAnySpeedAndProtocol_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("expected");
    for (int baud : kAllSpeeds) {
        for (const char *protocol : {"ks", "mb"}) {
            const QString spec =
                QStringLiteral("%1:%2@%3").arg(protocol).arg(baud % 200 + 3).arg(baud);
            QTest::addRow("%s", qPrintable(spec))
                << spec
                << QStringLiteral("%1 %2 %3 1234 2024").arg(baud).arg(protocol).arg(baud % 200 + 3);
        }
    }
}

void TestLineScan::findsOneDeviceAtAnySpeedAndProtocol()
{
    QFETCH(QString, spec);
    QFETCH(QString, expected);
    // The port starts at another speed than the device's.
    ServiceFixture line({ServiceFixture::device(spec)}, 2400);
    QCOMPARE(scan(*line.session, plan(kAllSpeeds)), QStringList{expected});
}

void TestLineScan::findsSeveralDevicesOnOneLine_data()
{
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<QList<int>>("bauds");
    QTest::addColumn<QStringList>("expected");
    // Two native devices garble the discovery answer: the sweep tells them apart; the Modbus one
    // answers its own discovery alone.
    QTest::newRow("three at one speed")
        << QStringList{"ks:5@9600", "ks:9@9600", "mb:12@9600"} << QList<int>{9600}
        << QStringList{"9600 ks 5 1005 2021", "9600 ks 9 1009 2021", "9600 mb 12 1012 2021"};
    QTest::newRow("three speeds, two protocols")
        << QStringList{"ks:5@4800", "mb:12@19200", "mb:7@19200"} << kAllSpeeds
        << QStringList{"4800 ks 5 1005 2021", "19200 mb 7 1007 2021", "19200 mb 12 1012 2021"};
}

void TestLineScan::findsSeveralDevicesOnOneLine()
{
    QFETCH(QStringList, specs);
    QFETCH(QList<int>, bauds);
    QFETCH(QStringList, expected);
    QList<LineDevice> devices;
    for (const QString &spec : specs) {
        const int address = spec.section(u':', 1).section(u'@', 0, 0).toInt();
        devices << ServiceFixture::device(spec, identity(1000 + address, 21));
    }
    ServiceFixture line(devices);
    QCOMPARE(scan(*line.session, plan(bauds, 20, kBusyMachineMarginMs)), expected);
}

void TestLineScan::aNativeAnswerToTheModbusDiscoveryIsOneNativeUnit_data()
{
    QTest::addColumn<QList<uint8_t>>("protocols");
    QTest::addColumn<int>("frames"); // the unit heard
    // Alone: the native answer is all the Modbus round needs, no sweep of the Modbus addresses.
    QTest::newRow("Modbus only") << QList<uint8_t>{kProtocolModbus} << 2;
    // Found by the native round already: reported once.
    QTest::newRow("both protocols") << QList<uint8_t>{kProtocolNative, kProtocolModbus} << 3;
}

void TestLineScan::aNativeAnswerToTheModbusDiscoveryIsOneNativeUnit()
{
    QFETCH(QList<uint8_t>, protocols);
    QFETCH(int, frames);
    ServiceFixture line({ServiceFixture::device("ks:5@9600")});
    ScanPlan plan{{9600}, protocols};
    QCOMPARE(scan(*line.session, plan), QStringList{"9600 ks 5 1234 2024"});
    QCOMPARE(line.sim.receivedCount(), frames);
}

void TestLineScan::looksAgainWhereRepliesCameInPieces()
{
    // Pieces 30..100 ms apart outlast a 115200 bit/s time-out; their bytes call for a second look.
    ServiceFixture line({ServiceFixture::device("mb:7@115200", identity(1007, 21))});
    Faults faults;
    faults.split = true;
    line.sim.setFaults(faults, 3);
    QCOMPARE(scan(*line.session, plan({115200}, 20)), QStringList{"115200 mb 7 1007 2021"});
}

void TestLineScan::findsAUnitWhoseReplyCameDuringTheNextAddress()
{
    // Units 9 and 11 garble the discovery answer, so the addresses are asked one by one. Unit 5
    // answers after its time-out, during the wait for the next address: its reply names it, and
    // the second look, which waits longer, finds it.
    LineDevice slow = ServiceFixture::device("ks:5@115200", identity(1005, 21));
    const int timeoutMs = LineScanner::replyTimeoutMs(TListComand::GetYear, kProtocolNative, 115200,
                                                      20 + LineScanner::kLatencyAllowanceMs);
    slow.answerDelayMs = timeoutMs + 40;
    QVERIFY(slow.answerDelayMs < timeoutMs + LineScanner::kSecondLookExtraMs);
    ServiceFixture line({slow, ServiceFixture::device("ks:9@115200", identity(1009, 21)),
                         ServiceFixture::device("ks:11@115200", identity(1011, 21))});
    ScanPlan nativeOnly{{115200}, {kProtocolNative}, 1, 16, 20};
    QStringList found = scan(*line.session, nativeOnly);
    found.sort();
    QCOMPARE(found, (QStringList{"115200 ks 11 1011 2021", "115200 ks 5 1005 2021",
                                 "115200 ks 9 1009 2021"}));
}

void TestLineScan::findsNothingOnASilentLine()
{
    ServiceFixture line({ServiceFixture::device("ks:1")});
    line.sim.setSilent(true);
    QCOMPARE(scan(*line.session, plan({9600, 115200})), QStringList{});
}

void TestLineScan::timeoutFollowsTheWire()
{
    // Slower lines wait longer, the margin comes on top, and a 1200 bit/s reply still fits.
    const int slow = LineScanner::replyTimeoutMs(TListComand::GetYear, kProtocolNative, 1200, 0);
    const int fast = LineScanner::replyTimeoutMs(TListComand::GetYear, kProtocolNative, 115200, 0);
    QVERIFY(slow > 50 * fast);
    QVERIFY(slow >= 14 * 10 * 1000 / 1200);
    QCOMPARE(LineScanner::replyTimeoutMs(TListComand::GetYear, kProtocolNative, 115200, 25),
             fast + 25);
}

QTEST_GUILESS_MAIN(TestLineScan)
#include "tst_linescan.moc"
