// Our Modbus requests against Qt SerialBus's RTU server: the reads decode to what the server's
// register map holds, the writes change the registers we mean, float word order included, and the
// server's exception reply is taken as soon as it is whole.

#include "enginefixture.h"
#include "exchangetexts.h"
#include "framehex.h"
#include "pseudoterminal.h"

#include <QModbusRtuSerialServer>
#include <QSerialPort>
#include <QTest>

#include <atomic>
#include <bit>
#include <poll.h>
#include <thread>

using framehex::withCrc;

namespace {

constexpr uint16_t kSlave = 1;
constexpr int kRegisterCount = 1132; // 0 … 1131, the information text last
constexpr QModbusDataUnit::RegisterType kHolding = QModbusDataUnit::HoldingRegisters;

// Two pseudo-terminals joined at their master sides, as a null-modem cable joins two ports.
class LinkedPair
{
public:
    LinkedPair()
    {
        QVERIFY2(m_first.open() && m_second.open(), "no pseudo-terminal");
        m_thread = std::thread([this] { forward(); });
    }
    ~LinkedPair()
    {
        m_stop = true;
        m_thread.join();
    }

    QString firstPath() const { return m_first.slavePath(); }
    QString secondPath() const { return m_second.slavePath(); }

private:
    void forward()
    {
        pollfd sides[] = {{m_first.masterFd(), POLLIN, 0}, {m_second.masterFd(), POLLIN, 0}};
        while (!m_stop) {
            if (poll(sides, 2, 50) <= 0)
                continue;
            if (sides[0].revents & POLLIN)
                m_second.write(m_first.readAvailable());
            if (sides[1].revents & POLLIN)
                m_first.write(m_second.readAvailable());
        }
    }

    PseudoTerminal m_first;
    PseudoTerminal m_second;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// A float as the register map holds it: the low-order word first.
void putFloat(QModbusServer &server, int start, float value)
{
    const auto bits = std::bit_cast<quint32>(value);
    server.setData(kHolding, quint16(start), quint16(bits & 0xFFFF));
    server.setData(kHolding, quint16(start + 1), quint16(bits >> 16));
}

const QByteArray kInfo = QByteArray("Qt SerialBus server").leftJustified(64, ' ');

// Values of our choosing, each where the register map puts it.
void fillRegisters(QModbusServer &server)
{
    putFloat(server, 4, -273.15f);     // current value of parameter 2
    putFloat(server, 116, 99.99f);     // scale of parameter 3
    server.setData(kHolding, 118, 13); // unit: Hz
    server.setData(kHolding, 119, 1);  // dd.dd
    server.setData(kHolding, 1000, 2); // parameters measured
    server.setData(kHolding, 1004, 4321);
    server.setData(kHolding, 1005, 23);
    server.setData(kHolding, 1006, 2); // brightness
    for (int i = 0; i < kInfo.size() / 2; ++i)
        server.setData(kHolding, quint16(1100 + i),
                       quint16(uint8_t(kInfo[2 * i]) << 8 | uint8_t(kInfo[2 * i + 1])));
}

quint16 registerValue(const QModbusServer &server, int address)
{
    quint16 value = 0;
    server.data(kHolding, quint16(address), &value);
    return value;
}

using Registers = QList<QPair<int, int>>; // address, value

} // namespace

Q_DECLARE_METATYPE(Registers)

class ModbusServerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsDecodeTheServersRegisters_data();
    void readsDecodeTheServersRegisters();
    void writesChangeTheServersRegisters_data();
    void writesChangeTheServersRegisters();
    void serversExceptionIsTakenWithoutWaitingForTheTimeout();

private:
    std::unique_ptr<LinkedPair> m_pair;
    std::unique_ptr<QModbusRtuSerialServer> m_server;
    std::unique_ptr<EngineFixture> m_line;
};

void ModbusServerTest::init()
{
    m_pair = std::make_unique<LinkedPair>();
    m_server = std::make_unique<QModbusRtuSerialServer>();
    m_server->setConnectionParameter(QModbusDevice::SerialPortNameParameter, m_pair->secondPath());
    m_server->setConnectionParameter(QModbusDevice::SerialBaudRateParameter,
                                     QSerialPort::Baud115200);
    m_server->setServerAddress(kSlave);
    m_server->setMap({{kHolding, QModbusDataUnit(kHolding, 0, kRegisterCount)}});
    fillRegisters(*m_server);
    QVERIFY2(m_server->connectDevice(), qPrintable(m_server->errorString()));
    m_line = std::make_unique<EngineFixture>(m_pair->firstPath());
    m_line->data.ProtocolMode = kProtocolModbus;
}

void ModbusServerTest::cleanup()
{
    m_line.reset();
    m_server.reset();
    m_pair.reset();
}

void ModbusServerTest::readsDecodeTheServersRegisters_data()
{
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<QByteArray>("pushed");
    QTest::addColumn<QByteArray>("reply"); // native, before its CRC
    // -273.15 is C3 88 93 33 and 99.99 is 42 C7 FA E1, most significant byte first.
    QTest::newRow("GetVal 2") << TListComand::GetVal << QByteArray("\x02")
                              << QByteArray("010040C388933300");
    QTest::newRow("GetPar 3") << TListComand::GetPar << QByteArray("\x03")
                              << QByteArray("01004142C7FAE10D0100");
    QTest::newRow("GetYear") << TListComand::GetYear << QByteArray()
                             << QByteArray("0100441710E102");
    QTest::newRow("GetInfo") << TListComand::GetInfo << QByteArray()
                             << QByteArray("010045" + kInfo.toHex());
    QTest::newRow("GetBright") << TListComand::GetBright << QByteArray() << QByteArray("01004302");
}

void ModbusServerTest::readsDecodeTheServersRegisters()
{
    QFETCH(TListComand, command);
    QFETCH(QByteArray, pushed);
    QFETCH(QByteArray, reply);
    m_line->send(command, pushed, kSlave);
    QTRY_COMPARE(m_line->view.replies.size(), 1);
    QCOMPARE(m_line->view.replies.first().toHex(), withCrc(reply).toHex());
    QVERIFY(m_line->view.errors.isEmpty());
}

void ModbusServerTest::writesChangeTheServersRegisters_data()
{
    QTest::addColumn<TListComand>("command");
    QTest::addColumn<QByteArray>("pushed");
    QTest::addColumn<Registers>("registers");
    // Function 6.
    QTest::newRow("SetBright 1") << TListComand::SetBright << QByteArray("\x01")
                                 << Registers{{1006, 1}};
    // Function 16: 12.34 (41 45 70 A4) goes low-order word first, then unit 5 and code 1.
    QTest::newRow("SetPar 1") << TListComand::SetPar << QByteArray::fromHex("01414570A40501")
                              << Registers{{100, 0x70A4}, {101, 0x4145}, {102, 5}, {103, 1}};
    // SetInfo is not here: the device's own frame carries one byte 00 more than function 16
    // allows, and Qt's server discards it as mis-sized.
    QTest::newRow("SetUst1 -5") << TListComand::SetUst1 << QByteArray("\xFB")
                                << Registers{{200, 0x00FB}};
}

void ModbusServerTest::writesChangeTheServersRegisters()
{
    QFETCH(TListComand, command);
    QFETCH(QByteArray, pushed);
    QFETCH(Registers, registers);
    m_line->send(command, pushed, kSlave);
    QTRY_COMPARE(m_line->view.replies.size(), 1);
    QVERIFY(m_line->view.errors.isEmpty());
    for (const auto &[address, value] : registers)
        QCOMPARE(registerValue(*m_server, address), quint16(value));
}

void ModbusServerTest::serversExceptionIsTakenWithoutWaitingForTheTimeout()
{
    // No description registers: the server refuses GetPar with exception 2 (illegal address).
    m_server->setMap({{kHolding, QModbusDataUnit(kHolding, 0, 100)}});
    // Far beyond the wait below: the reply can only be taken as it arrives.
    m_line->engine->setReplyTimeout(600'000);
    m_line->send(TListComand::GetPar, QByteArray("\x01"), kSlave);
    QTRY_COMPARE(m_line->view.errors, QStringList{ExchangeTexts::noSuchParameter()});
    QVERIFY(m_line->view.replies.isEmpty());
}

QTEST_MAIN(ModbusServerTest)
#include "tst_modbusserver.moc"
