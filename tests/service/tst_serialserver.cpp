#include "commands.h"
#include "frames.h"
#include "linescanner.h"
#include "linesession.h"
#include "modbus.h"
#include "ser2netserver.h"
#include "servicefixture.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {

using Mode = Ser2NetServer::Mode;

// The simulator's line behind a real ser2net, with a session on the server's port.
class ServerLine
{
public:
    ServerLine(const QList<LineDevice> &devices, Mode mode, int serverBaud, int baud,
               uint8_t protocol)
    {
        QVERIFY(sim.start());
        sim.setDevices(devices);
        QVERIFY2(server.start(sim.portPath(), mode, serverBaud), qPrintable(server.errorString()));
        session = std::make_unique<LineSession>(LineSettings{server.portName(), baud, protocol, 1});
        session->open();
    }

    IndicatorSimulator sim;
    Ser2NetServer server;
    std::unique_ptr<LineSession> session;
};

// One request as the window would send it (zeros for data, parameter 1 where one is named), and
// its transaction once handled.
std::optional<TraceRecord> transaction(LineSession &session, TListComand command)
{
    std::vector<uint8_t> data(size_t(std::max(commandRow(command).lengthOut - 5, 0)), 0);
    const bool ofAParameter = command == TListComand::GetPar || command == TListComand::GetVal ||
                              command == TListComand::SetPar;
    if (ofAParameter)
        data[0] = 1;
    session.engine().setAddress(command == TListComand::GetTypeProt ? kDiscoveryAddress
                                                                    : uint16_t(1));
    std::optional<TraceRecord> handled;
    QObject::connect(&session.engine(), &ExchangeEngine::transactionHandled, &session.engine(),
                     [&](const TraceRecord &record) { handled = record; });
    // The switch goes to the address every device hears, naming the unit in its data.
    if (command == TListComand::SetTypeProt)
        session.engine().switchDeviceProtocol();
    else
        session.engine().request(command, data);
    if (!QTest::qWaitFor([&] { return handled.has_value(); }, 10000))
        qWarning("%s not handled", qPrintable(commandName(command)));
    QObject::disconnect(&session.engine(), &ExchangeEngine::transactionHandled, nullptr, nullptr);
    return handled;
}

QString described(const FoundDevice &device)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(device.speedIsServers ? QStringLiteral("server") : QString::number(device.baud))
        .arg(device.protocol == kProtocolNative ? "ks" : "mb")
        .arg(device.address)
        .arg(device.serial.value_or(-1));
}

QStringList scan(LineSession &session, const ScanPlan &plan, int *rounds = nullptr)
{
    LineScanner scanner(session);
    QStringList found;
    QObject::connect(&scanner, &LineScanner::found,
                     [&](const FoundDevice &device) { found << described(device); });
    QObject::connect(&scanner, &LineScanner::progress, [&](int, int total) {
        if (rounds)
            *rounds = total;
    });
    scanner.start(plan);
    if (!ServiceFixture::waitFor(scanner, &LineScanner::finished, 120000))
        qWarning("scan did not finish");
    if (!scanner.error().isEmpty())
        qWarning() << scanner.error();
    return found;
}

const QList<int> kAllSpeeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// The round trip measured at the open is one look; on a busy machine a later one through the
// server may take longer. These tests are about the speed set over the connection, not timing.
constexpr int kServerMarginMs = 200;

} // namespace

Q_DECLARE_METATYPE(Ser2NetServer::Mode)
Q_DECLARE_METATYPE(TListComand)

// The exchange and the line scan through a real serial server (ser2net) in front of the
// simulator: the same transactions as on the simulator's own pseudo-terminal.
class TestSerialServer : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandIsAnsweredAsOnTheDevicesOwnPort_data();
    void everyCommandIsAnsweredAsOnTheDevicesOwnPort();
    void scanFindsADeviceAtASpeedTheServerDidNotStartWith();
    void scanOverRawTcpTriesTheServersSpeedOnly();
};

void TestSerialServer::everyCommandIsAnsweredAsOnTheDevicesOwnPort_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<TListComand>("command");
    for (const auto &[mode, scheme] : {std::pair{Mode::Rfc2217, "rfc2217"}, {Mode::Raw, "raw"}}) {
        for (const uint8_t protocol : {kProtocolNative, kProtocolModbus}) {
            for (int code = 0; code < kCommandCount; ++code) {
                const auto command = TListComand(code);
                const bool sent = commandRow(command).lengthOut >= 5;
                if (!sent || (protocol == kProtocolModbus && !hasModbusMapping(command)))
                    continue;
                QTest::addRow("%s %s %s", scheme, protocol == kProtocolNative ? "ks" : "mb",
                              qPrintable(commandName(command)))
                    << mode << protocol << command;
            }
        }
    }
}

void TestSerialServer::everyCommandIsAnsweredAsOnTheDevicesOwnPort()
{
    QFETCH(Mode, mode);
    QFETCH(uint8_t, protocol);
    QFETCH(TListComand, command);
    const QString spec =
        protocol == kProtocolNative ? QStringLiteral("ks:1") : QStringLiteral("mb:1");
    // Readings that stand still, so both lines answer alike.
    const auto stillClock = [] { return qint64(0); };

    ServiceFixture direct({ServiceFixture::device(spec)}, 9600, protocol);
    direct.sim.setClock(stillClock);
    ServerLine served({ServiceFixture::device(spec)}, mode, 9600, 9600, protocol);
    served.sim.setClock(stillClock);

    const std::optional<TraceRecord> onPort = transaction(*direct.session, command);
    const std::optional<TraceRecord> throughServer = transaction(*served.session, command);
    QVERIFY(onPort && throughServer);
    QVERIFY2(onPort->outcome != LineOutcome::NoReply, qPrintable(outcomeName(*onPort)));
    QCOMPARE(throughServer->request.toHex(' '), onPort->request.toHex(' '));
    QCOMPARE(throughServer->reply.toHex(' '), onPort->reply.toHex(' '));
    QCOMPARE(outcomeName(*throughServer), outcomeName(*onPort));
}

void TestSerialServer::scanFindsADeviceAtASpeedTheServerDidNotStartWith()
{
    // The device hears 19200 only; the server starts its line at 9600 and the tool sets each
    // speed of the scan over the connection.
    ServerLine line({ServiceFixture::device("mb:12@19200")}, Mode::Rfc2217, 9600, 9600,
                    kProtocolModbus);
    const ScanPlan plan{kAllSpeeds, {kProtocolNative, kProtocolModbus}, 1, 20, kServerMarginMs};
    QCOMPARE(scan(*line.session, plan), QStringList{"19200 mb 12 1234"});
}

void TestSerialServer::scanOverRawTcpTriesTheServersSpeedOnly()
{
    // The server's line is at the device's speed; the scan cannot change it and says so.
    ServerLine line({ServiceFixture::device("ks:5@19200")}, Mode::Raw, 19200, 9600,
                    kProtocolNative);
    const ScanPlan plan{kAllSpeeds, {kProtocolNative, kProtocolModbus}, 1, 20, kServerMarginMs};
    int rounds = 0;
    QCOMPARE(scan(*line.session, plan, &rounds), QStringList{"server ks 5 1234"});
    QCOMPARE(rounds, 2); // one speed, both protocols
}

QTEST_GUILESS_MAIN(TestSerialServer)
#include "tst_serialserver.moc"
