/*
 * Tests the indicator simulator from the program's side of its pseudo-terminal, and its standalone
 * executable through QProcess. The Line class opens the slave end raw and sends and receives bytes
 * with poll. Requests and replies are written as hex without CRC and sealed by the request and
 * reply helpers. The exchange method sends each request, checks each reply and confirms nothing
 * else follows. Before every test, init builds a fresh simulator whose clock reads m_now and opens
 * a Line on its port. The data-driven slots cover native and Modbus answers, injected faults, line
 * conditions, several devices on one line, per-device speeds, the kept frame history and the
 * executable's options and signals.
 */
#include "deviceframes.h"
#include "floatcodec.h"
#include "simulator.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <bit>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// Lets Faults be used as a QTest data column, so that addColumn<Faults> and QFETCH(Faults, ...)
// compile.
Q_DECLARE_METATYPE(Faults)

namespace {

// The program's side of the line: the slave of the pseudo-terminal, opened raw.
class Line
{
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    // O_NONBLOCK lets receive rely on poll for waiting. If the open fails, m_fd is -1, the
    // settings calls below fail, and only isOpen reports it.
    explicit Line(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        // cfmakeraw turns off echo, line editing and byte translation, so frames pass through
        // unchanged in both directions.
        termios settings{};
        ::tcgetattr(m_fd, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(m_fd, TCSANOW, &settings);
    }
    ~Line() { ::close(m_fd); }

    // Callers check this right after construction, because the constructor cannot fail a test
    // itself.
    bool isOpen() const { return m_fd >= 0; }
    // The speed the program sets its port to; the pseudo-terminal keeps it for the simulator.
    void setSpeed(int baud)
    {
        termios settings{};
        ::tcgetattr(m_fd, &settings);
        // A failing QCOMPARE returns only from setSpeed. The caller then goes on sending at the
        // old speed, although the test is already marked failed.
        QCOMPARE(::cfsetspeed(&settings, speed_t(baud)), 0);
        QCOMPARE(::tcsetattr(m_fd, TCSANOW, &settings), 0);
    }
    void send(const QByteArray &bytes)
    {
        // The whole frame must go out in one write. On this non-blocking descriptor a full queue
        // gives a short write or -1, and the comparison fails. This is why keepsOnlyTheLastFrames
        // sends in bounded batches.
        QCOMPARE(::write(m_fd, bytes.data(), bytes.size()), bytes.size());
    }

    // Reads until `count` bytes have come or nothing has come for quietMs.
    QByteArray receive(qsizetype count, int quietMs = 2000)
    {
        QByteArray bytes;
        // The same pollfd is reused on every pass; poll overwrites revents each time, so nothing
        // needs resetting.
        pollfd readable{m_fd, POLLIN, 0};
        // The quiet time restarts with each poll. A reply that keeps trickling in is therefore
        // read to the end, however long it takes in total.
        while (bytes.size() < count && ::poll(&readable, 1, quietMs) > 0) {
            char chunk[256];
            // Reads up to 256 bytes regardless of count, so the result can be longer than asked.
            // Callers compare the whole result, so any surplus shows up as a mismatch. receive(1,
            // 50) relies on this to catch any stray byte.
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            // Zero or -1 (for example EIO when the other end closes) ends the read with whatever
            // has come so far.
            if (n <= 0)
                break;
            bytes.append(chunk, n);
        }
        return bytes;
    }

private:
    // Stays -1 when the open failed; isOpen tests exactly this.
    int m_fd = -1;
};

// "01 03 00 00" → the bytes, sealed with their CRC; a trailing '*' spoils the CRC.
QByteArray request(QString hex)
{
    // Trimming comes first because pieces split at '|' keep their spaces. Without it, "01 00 43* "
    // would not end with '*'. fromHex itself skips the spaces between the bytes.
    hex = hex.trimmed();
    const bool spoiled = hex.endsWith('*');
    hex.remove('*');
    QByteArray frame = sealed(QByteArray::fromHex(hex.toLatin1()));
    if (spoiled)
        frame[frame.size() - 1] = char(frame.back() ^ 0x01);
    return frame;
}

QByteArray reply(const QString &hex)
{
    // Blank text means no reply is expected, and it gives an empty array that exchange treats that
    // way. A piece such as " " from " | 01 00 43 01" is blank once trimmed.
    return hex.trimmed().isEmpty() ? QByteArray() : sealed(QByteArray::fromHex(hex.toLatin1()));
}

// "ks:5 mb:12@19200" → the devices of a line.
QList<LineDevice> lineOf(const QString &specs)
{
    // Specs are separated by single spaces; SkipEmptyParts tolerates doubled or trailing ones.
    QList<LineDevice> devices;
    for (const QString &spec : specs.split(' ', Qt::SkipEmptyParts)) {
        const auto device = LineDevice::fromSpec(spec);
        if (!device)
            qFatal("bad device %s", qPrintable(spec));
        devices << *device;
    }
    return devices;
}

// Reading of a native reply (most significant byte first) or of a Modbus one (low word first).
float readingIn(const QByteArray &frame, uint8_t protocol)
{
    uint8_t bytes[4];
    // Both replies start with three header bytes, so the value is at offsets 3 to 6. For Modbus,
    // (i + 2) % 4 picks indices 2, 3, 0, 1, which are offsets 5, 6, 3, 4. This swaps the two
    // words, so decodeFloat always receives the most significant byte first.
    for (int i = 0; i < 4; ++i)
        bytes[i] = byteAt(frame, 3 + (protocol == kProtocolModbus ? (i + 2) % 4 : i));
    return decodeFloat(bytes);
}

} // namespace

// Each test slot runs between init and cleanup, so every test starts with a new simulator in its
// default state.
class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QtTest pairs each slot with its _data slot by name and runs it once per row.
    void answersAsTheDeviceDoes_data();
    void answersAsTheDeviceDoes();
    void refusingDeviceAnswersEveryRequestWithItsException_data();
    void refusingDeviceAnswersEveryRequestWithItsException();
    void readingsFollowTheClock_data();
    void readingsFollowTheClock();
    void faultsShapeTheReplies_data();
    void faultsShapeTheReplies();
    void lineConditionsShapeWhatComesBack_data();
    void lineConditionsShapeWhatComesBack();
    void latencyHandsTheReplyOverInBursts();
    void slowUnitAnswersAfterTheQuickOne();
    void unitAnswersInAnothersName_data();
    void unitAnswersInAnothersName();
    void standardModbusMasterReadsAndWrites();
    void closingMakesThePortVanish();
    void devicesAnswerTheirOwnAddress_data();
    void devicesAnswerTheirOwnAddress();
    void simultaneousRepliesCollide_data();
    void simultaneousRepliesCollide();
    void deviceListensAtItsOwnSpeed_data();
    void deviceListensAtItsOwnSpeed();
    void keepsOnlyTheLastFrames();
    void executableServesUntilSignalled_data();
    void executableServesUntilSignalled();
    void executablePlaysALine();
    void executablePlaysTheAdapterAndASlowUnit();
    void executablePutsTheNextUnitOnTheLineOnSignal();
    void executableRefusesBadDevices_data();
    void executableRefusesBadDevices();

private:
    // Sends each request and takes its reply; a request that must go unanswered is followed by
    // the next one only once the simulator has taken it in.
    void exchange(const QStringList &requests, const QStringList &replies);
    // Entries received by all the devices together.
    qint64 receivedInAll() const;

    // Built anew in init and destroyed in cleanup after the Line.
    std::unique_ptr<IndicatorSimulator> m_sim;
    // Some executable tests and standardModbusMasterReadsAndWrites reset or bypass this and open
    // their own ports.
    std::unique_ptr<Line> m_line;
    // Simulated time in milliseconds, as returned by the simulator's clock. It stays 0 unless a
    // test assigns it; readingsFollowTheClock does so before each request.
    std::atomic<qint64> m_now{0};
};

void TestSimulator::init()
{
    m_sim = std::make_unique<IndicatorSimulator>();
    // The clock is installed before start, so the simulator never reads any other time source.
    m_sim->setClock([this] { return m_now.load(); });
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    // portPath is only meaningful once start has succeeded. A failed QVERIFY2 above ends init
    // before this line runs.
    m_line = std::make_unique<Line>(m_sim->portPath());
    QVERIFY(m_line->isOpen());
}

void TestSimulator::cleanup()
{
    // The program's end of the pseudo-terminal is closed before the simulator that created it goes
    // away.
    m_line.reset();
    m_sim.reset();
}

void TestSimulator::exchange(const QStringList &requests, const QStringList &replies)
{
    // A size mismatch means a malformed data row; failing here keeps replies[i] from going out of
    // range.
    QCOMPARE(requests.size(), replies.size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        // Counted before sending, so any frame taken in after the send makes the total grow.
        const qint64 framesBefore = receivedInAll();
        m_line->send(request(requests[i]));
        const QByteArray expected = reply(replies[i]);
        if (expected.isEmpty())
            QTRY_VERIFY(receivedInAll() > framesBefore);
        else
            QCOMPARE(m_line->receive(expected.size()).toHex(' '), expected.toHex(' '));
    }
    // Also catches a late reply to a final request that was meant to go unanswered, as long as it
    // comes within 50 ms.
    QCOMPARE(m_line->receive(1, 50).toHex(' '), QByteArray()); // nothing more
}

// Sums the receivedCount of every device on the line, so exchange sees a frame taken in by any one
// of them.
qint64 TestSimulator::receivedInAll() const
{
    qint64 count = 0;
    for (int device = 0; device < m_sim->deviceCount(); ++device)
        count += m_sim->receivedCount(device);
    return count;
}

void TestSimulator::answersAsTheDeviceDoes_data()
{
    // The protocol is stored as an int column and cast back to uint8_t in the test.
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("locked");
    // The parameter count set on the device; rows with count 2 test access above it.
    QTest::addColumn<int>("parameters");
    QTest::addColumn<QString>("requests"); // without CRC, separated by '|'
    QTest::addColumn<QString>("replies");  // likewise; empty: no reply

    // ks and mb are local shorthands for the protocol column; they are int to match the column
    // type.
    const int ks = kProtocolNative;
    const int mb = kProtocolModbus;
    // Native: address 1 (01 00), brightness 1, scale 220.0 (43 5C 00 00) V ddd.d, year 24,
    // serial 1234 (04 D2), setpoint 2 = -10 (F6).
    QTest::newRow("ks GetBright") << ks << false << 3 << "01 00 43"
                                  << "01 00 43 01";
    QTest::newRow("ks GetAdr") << ks << false << 3 << "01 00 4A"
                               << "01 00 4A";
    // The reply starts with the scale from the comment above, 43 5C 00 00, followed by its
    // description bytes.
    QTest::newRow("ks GetPar") << ks << false << 3 << "01 00 41 01"
                               << "01 00 41 43 5C 00 00 01 02 00";
    QTest::newRow("ks GetPar of parameter 4: status 2") << ks << false << 3 << "01 00 41 04"
                                                        << "01 00 41 00 00 00 00 00 00 02";
    // With the parameter count at 2, parameter 3 is out of range. The value field comes back
    // zeroed, with status 2 in the last byte.
    QTest::newRow("ks GetVal above the count: status 2") << ks << false << 2 << "01 00 40 03"
                                                         << "01 00 40 00 00 00 00 02";
    QTest::newRow("ks GetYear") << ks << false << 3 << "01 00 44"
                                << "01 00 44 18 04 D2 03";
    QTest::newRow("ks GetUst2") << ks << false << 3 << "01 00 47"
                                << "01 00 47 F6";
    // The read back returns brightness 2 where the default in GetBright was 1. This shows the
    // write was kept.
    QTest::newRow("ks SetBright, read back") << ks << false << 3 << "01 00 03 02 | 01 00 43"
                                             << "01 00 03 00 | 01 00 43 02";
    QTest::newRow("ks SetPar, read back")
        << ks << false << 3 << "01 00 01 02 41 20 00 00 15 03 | 01 00 41 02"
        << "01 00 01 00 | 01 00 41 41 20 00 00 15 03 00";
    QTest::newRow("ks SetYear, read back") << ks << false << 3 << "01 00 0F 19 00 2A | 01 00 44"
                                           << "01 00 0F 00 | 01 00 44 19 00 2A 03";
    // Locked, SetYear replies with status 0A (10), and the read back still shows the defaults 18
    // 04 D2.
    QTest::newRow("ks SetYear locked: status 10, nothing changed")
        << ks << true << 3 << "01 00 0F 19 00 2A | 01 00 44"
        << "01 00 0F 0A | 01 00 44 18 04 D2 03";
    // Native addresses go low byte first: 2C 01 is 0x012C, which is 300. After the write, the read
    // to 2C 01 gets an answer from the new address.
    QTest::newRow("ks SetAdr answers from the old address")
        << ks << false << 3 << "01 00 00 2C 01 | 2C 01 4A"
        << "01 00 00 00 | 2C 01 4A";
    QTest::newRow("ks discovery") << ks << false << 3 << "FF 77 FF 00 00 00"
                                  << "01 00 FF 00 00";
    // The Modbus discovery frame FF 77 FF FF 00 01 also passes as a native frame, so a native
    // device answers it.
    QTest::newRow("ks answers the Modbus discovery, a valid native frame")
        << ks << false << 3 << "FF 77 FF FF 00 01"
        << "01 00 FF 00 00";
    QTest::newRow("ks answers the discovery at its own address")
        << ks << false << 3 << "01 00 FF 00 00 00"
        << "01 00 FF 00 00";
    // The switch goes to address 00 00 and names unit 01 in its data. The Modbus read of register
    // 0x03EE (1006) that follows is then answered.
    QTest::newRow("ks SetTypeProt, then speaks Modbus")
        << ks << false << 3 << "00 00 FE 01 00 | 01 03 03 EE 00 01"
        << "00 00 FE 00 | 01 03 02 00 01";
    // The switch names unit 02, so unit 1 neither replies nor switches, and it still answers the
    // native GetBright.
    QTest::newRow("ks SetTypeProt for another address")
        << ks << false << 3 << "00 00 FE 02 00 | 01 00 43"
        << " | 01 00 43 01";
    QTest::newRow("ks ignores another address") << ks << false << 3 << "02 00 43 | 01 00 43"
                                                << " | 01 00 43 01";
    QTest::newRow("ks ignores a bad CRC") << ks << false << 3 << "01 00 43* | 01 00 43"
                                          << " | 01 00 43 01";

    // Modbus: slave 1; registers 1000..1006 = 3, 0, 1, 0, 1234, 24, 1.
    QTest::newRow("mb fn 3 brightness") << mb << false << 3 << "01 03 03 EE 00 01"
                                        << "01 03 02 00 01";
    // Six registers from 0x03E8 (1000) give byte count 0C (12), holding 3, 0, 1, 0, 1234 (04 D2)
    // and 24 (18) as listed in the comment above.
    QTest::newRow("mb fn 3 block 1000..1005") << mb << false << 3 << "01 03 03 E8 00 06"
                                              << "01 03 0C 00 03 00 00 00 01 00 00 04 D2 00 18";
    // Register 0x64 (100) holds the same scale as native GetPar, but as 00 00 43 5C, the low word
    // before the high word.
    QTest::newRow("mb fn 3 description, low word first") << mb << false << 3 << "01 03 00 64 00 04"
                                                         << "01 03 08 00 00 43 5C 00 01 00 02";
    QTest::newRow("mb fn 6, read back")
        << mb << false << 3 << "01 06 03 EE 00 02 | 01 03 03 EE 00 01"
        << "01 06 03 EE 00 02 | 01 03 02 00 02";
    QTest::newRow("mb fn 16 setpoint, read back")
        << mb << false << 3 << "01 10 00 CA 00 01 02 00 FB | 01 03 00 CA 00 01"
        << "01 10 00 CA 00 01 | 01 03 02 00 FB";
    // A trailing 00 after the register data and before the CRC is still accepted, and the value is
    // stored.
    QTest::newRow("mb fn 16 with our tool's byte 00 before the CRC")
        << mb << false << 3 << "01 10 04 4C 00 01 02 41 42 00 | 01 03 04 4C 00 01"
        << "01 10 04 4C 00 01 | 01 03 02 41 42";
    // Slave 0 is the broadcast. The write sets brightness to 0, which the read shows, but it gets
    // no reply.
    QTest::newRow("mb broadcast write: executed, not answered")
        << mb << false << 3 << "00 06 03 EE 00 00 | 01 03 03 EE 00 01"
        << " | 01 03 02 00 00";
    // An exception reply has the function with 0x80 set and the code in the data: 03 becomes 83,
    // followed by code 02.
    QTest::newRow("mb exception 2: gap in the map") << mb << false << 3 << "01 03 00 00 00 03"
                                                    << "01 83 02";
    // With only two parameters, registers from 0x74 (116) lie above the count.
    QTest::newRow("mb exception 2: parameter above the count")
        << mb << false << 2 << "01 03 00 74 00 04"
        << "01 83 02";
    QTest::newRow("mb exception 2: read-only register") << mb << false << 3 << "01 06 03 EC 00 07"
                                                        << "01 86 02";
    QTest::newRow("mb exception 3: brightness 3") << mb << false << 3 << "01 06 03 EE 00 03"
                                                  << "01 86 03";
    // Register 0x03EA (1002) holds the address; 0xF8 (248) is refused as an illegal value.
    QTest::newRow("mb exception 3: address 248") << mb << false << 3 << "01 06 03 EA 00 F8"
                                                 << "01 86 03";
    QTest::newRow("mb exception 3: quantity 0") << mb << false << 3 << "01 03 03 EE 00 00"
                                                << "01 83 03";
    // One register announced but a byte count of 04 is inconsistent. Function 10 becomes 90 with
    // code 03.
    QTest::newRow("mb exception 3: byte count")
        << mb << false << 3 << "01 10 00 C8 00 01 04 00 01 00 02"
        << "01 90 03";
    // Code 0x46 is 70. The lock covers register 0x03F0 here, and 0x03F2 in the next row.
    QTest::newRow("mb exception 70: serial locked") << mb << true << 3 << "01 06 03 F0 00 05"
                                                    << "01 86 46";
    QTest::newRow("mb exception 70: year locked") << mb << true << 3 << "01 06 03 F2 00 19"
                                                  << "01 86 46";
    // Function 2B becomes AB, with code 01 for an unknown function.
    QTest::newRow("mb exception 1: unknown function") << mb << false << 3 << "01 2B 0E 01 00"
                                                      << "01 AB 01";
    QTest::newRow("mb ignores a bad CRC")
        << mb << false << 3 << "01 03 03 EE 00 01* | 01 03 03 EE 00 01"
        << " | 01 03 02 00 01";
    QTest::newRow("mb ignores another slave")
        << mb << false << 3 << "02 03 03 EE 00 01 | 01 03 03 EE 00 01"
        << " | 01 03 02 00 01";
    // Modbus discovery: the reply carries the device's slave number, function 77 and two data
    // bytes.
    QTest::newRow("mb 0x77") << mb << false << 3 << "FF 77 FF FF 00 01"
                             << "01 77 02 00 01";
    QTest::newRow("mb ignores the native discovery")
        << mb << false << 3 << "FF 77 FF 00 00 00 | 01 03 03 EE 00 01"
        << " | 01 03 02 00 01";
    // After FF 76 names unit 01, the device answers native frames such as GetBright at address 01
    // 00.
    QTest::newRow("mb 0x76, then speaks KS") << mb << false << 3 << "FF 76 01 00 00 00 | 01 00 43"
                                             << "FF 76 01 00 00 | 01 00 43 01";
    QTest::newRow("mb 0x76 for another address")
        << mb << false << 3 << "FF 76 02 00 00 00 | 01 03 03 EE 00 01"
        << " | 01 03 02 00 01";
}

// Settings are applied to the simulator's default device before the first request. Each row starts
// from defaults because init rebuilds the simulator.
void TestSimulator::answersAsTheDeviceDoes()
{
    QFETCH(int, protocol);
    QFETCH(bool, locked);
    QFETCH(int, parameters);
    QFETCH(QString, requests);
    QFETCH(QString, replies);
    m_sim->setProtocol(uint8_t(protocol));
    m_sim->setFactoryNumberLocked(locked);
    m_sim->setParameterCount(parameters);
    exchange(requests.split('|'), replies.split('|'));
}

// Each row's exceptions carry code 04, the refusal code set in the test, whatever the function.
void TestSimulator::refusingDeviceAnswersEveryRequestWithItsException_data()
{
    QTest::addColumn<QString>("requests");
    QTest::addColumn<QString>("replies");

    QTest::newRow("read") << "01 03 03 EE 00 01"
                          << "01 83 04";
    QTest::newRow("write") << "01 06 03 EE 00 02"
                           << "01 86 04";
    QTest::newRow("write of several") << "01 10 00 CA 00 01 02 00 FB"
                                      << "01 90 04";
    // The broadcast gets no reply, so exchange waits until the device has taken it in.
    QTest::newRow("broadcast: not answered") << "00 06 03 EE 00 00"
                                             << "";
    QTest::newRow("discovery still answered") << "FF 77 FF FF 00 01"
                                              << "01 77 02 00 01";
}

void TestSimulator::refusingDeviceAnswersEveryRequestWithItsException()
{
    QFETCH(QString, requests);
    QFETCH(QString, replies);
    // The whole state is copied, two fields are changed and it is written back. This leaves every
    // other default in place.
    DeviceState state = m_sim->state();
    state.protocol = kProtocolModbus;
    state.refusalCode = 4;
    m_sim->setState(state);
    exchange(requests.split('|'), replies.split('|'));
    // A refused write changes nothing.
    QCOMPARE(m_sim->state().brightness, DeviceState().brightness);
    QCOMPARE(m_sim->state().setpoint2, DeviceState().setpoint2);
}

void TestSimulator::readingsFollowTheClock_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("getVal2");
    // The native GetVal and Modbus read both ask for value 2, the one checked against readingAt(2,
    // ms).
    QTest::newRow("ks") << int(kProtocolNative) << "01 00 40 02";
    QTest::newRow("mb") << int(kProtocolModbus) << "01 03 00 04 00 02";
}

void TestSimulator::readingsFollowTheClock()
{
    QFETCH(int, protocol);
    QFETCH(QString, getVal2);
    // A single device answers in the chosen protocol; the readings come from the simulated time,
    // not the wall clock.
    m_sim->setProtocol(uint8_t(protocol));
    QList<float> seen;
    for (qint64 ms : {0, 4000, 12000}) {
        // The time is set before the request, so the reply is computed at that instant.
        m_now = ms;
        m_line->send(request(getVal2));
        // The two protocols' replies have different lengths: Modbus has 9 bytes (3 header, 4
        // value, 2 CRC) and native has 10 (one more byte after the value).
        const QByteArray frame = m_line->receive(protocol == kProtocolModbus ? 9 : 10);
        QVERIFY(hasGoodCrc(frame, frame.size()));
        // Exact float equality holds because the simulator encodes readingAt for the same instant
        // and parameter.
        QCOMPARE(readingIn(frame, uint8_t(protocol)), IndicatorDevice::readingAt(2, ms));
        seen << readingIn(frame, uint8_t(protocol));
    }
    // The first two samples must differ, and some sample must be negative. A constant or clamped
    // reading would fail.
    QVERIFY(seen[0] != seen[1]);
    QVERIFY(*std::min_element(seen.begin(), seen.end()) < 0.0f);
}

void TestSimulator::faultsShapeTheReplies_data()
{
    // Each row gives the expected count of flipped bits, extra bytes and the minimum time until
    // the whole reply is in.
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("flippedBits");
    QTest::addColumn<int>("extraBytes");
    QTest::addColumn<int>("atLeastMs");

    // GetInfo: a 69-byte reply.
    QTest::newRow("drop") << Faults{.drop = 1.0} << false << 0 << 0 << 0;
    QTest::newRow("corrupt") << Faults{.corrupt = 1.0} << true << 1 << 0 << 0;
    // The split reply must take at least 30 ms and carry 3 bytes beyond the clean frame.
    QTest::newRow("split and extra") << Faults{.split = true, .extra = 3} << true << 0 << 3 << 30;
    QTest::newRow("delay") << Faults{.delayMs = 150} << true << 0 << 0 << 150;
    // Assuming ten bits a byte, 69 × 10 / 2400 is 287.5 ms. The check asks for 280 to leave some
    // margin.
    QTest::newRow("baud 2400: 69 bytes take 287 ms")
        << Faults{.baud = 2400} << true << 0 << 0 << 280;
}

void TestSimulator::faultsShapeTheReplies()
{
    QFETCH(Faults, faults);
    QFETCH(bool, answered);
    QFETCH(int, flippedBits);
    QFETCH(int, extraBytes);
    QFETCH(int, atLeastMs);
    // The second argument is passed straight to setFaults and is not checked by this test.
    m_sim->setFaults(faults, 7);
    // The clean GetInfo reply is the request header plus the default info text, sealed. Faults are
    // measured against it.
    const QByteArray clean = sealed(QByteArray::fromHex("010045") + DeviceState::defaultInfo());

    QElapsedTimer elapsed;
    elapsed.start();
    m_line->send(request("01 00 45"));
    // When no reply is expected, the wait is shortened to 400 ms, since the drop can only be shown
    // by the quiet.
    const QByteArray got = m_line->receive(clean.size() + extraBytes, answered ? 2000 : 400);
    if (!answered) {
        QVERIFY(got.isEmpty());
        return;
    }
    QVERIFY(elapsed.elapsed() >= atLeastMs);
    QCOMPARE(got.size(), clean.size() + extraBytes);
    int flipped = 0;
    // Only the clean frame's length is compared bit by bit; the extra bytes after it are counted
    // by size alone.
    for (qsizetype i = 0; i < clean.size(); ++i)
        flipped += std::popcount(uint8_t(got[i] ^ clean[i]));
    QCOMPARE(flipped, flippedBits);
}

void TestSimulator::lineConditionsShapeWhatComesBack_data()
{
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<int>("noiseBytes");
    // Each row gives how long the device waits before answering and how many noise bytes follow
    // the reply.
    QTest::addColumn<int>("atLeastMs"); // until everything has come

    QTest::newRow("echo") << Faults{.echo = true} << 0 << 0 << 0;
    QTest::newRow("noise 3 bytes 80 ms after")
        << Faults{.noiseAfter = 3, .noiseAfterMs = 80} << 0 << 3 << 80;
    QTest::newRow("noise 2 bytes at once") << Faults{.noiseAfter = 2} << 0 << 2 << 0;
    // The adapter's timer ticks on its own: the request waits up to a tick, the reply made at that
    // tick waits for the next one, all but the moment the device took to answer. Milliseconds are
    // counted whole, so a few are left to spare.
    QTest::newRow("latency 16 ms") << Faults{.latencyMs = 16} << 0 << 0 << 12;
    QTest::newRow("echo through latency 16 ms")
        << Faults{.latencyMs = 16, .echo = true} << 0 << 0 << 12;
    QTest::newRow("slow unit 150 ms") << Faults{} << 150 << 0 << 150;
    // The 60 ms delay fault and the 90 ms answer delay add up to 150 ms.
    QTest::newRow("slow unit on a slow line") << Faults{.delayMs = 60} << 90 << 0 << 150;
}

void TestSimulator::lineConditionsShapeWhatComesBack()
{
    QFETCH(Faults, faults);
    QFETCH(int, answerDelayMs);
    QFETCH(int, noiseBytes);
    QFETCH(int, atLeastMs);
    // A default LineDevice with only its answer delay set replaces the line's single device; the
    // faults are then set on the new line.
    LineDevice slow;
    slow.answerDelayMs = answerDelayMs;
    m_sim->setDevices({slow});
    m_sim->setFaults(faults, 3);
    const QByteArray sent = request("01 00 45");
    const QByteArray clean = sealed(QByteArray::fromHex("010045") + DeviceState::defaultInfo());
    // With echo on, the request's own bytes come back first and the reply follows them.
    const QByteArray expected = (faults.echo ? sent : QByteArray()) + clean;

    QElapsedTimer elapsed;
    elapsed.start();
    m_line->send(sent);
    const QByteArray got = m_line->receive(expected.size() + noiseBytes);
    QVERIFY(elapsed.elapsed() >= atLeastMs);
    QCOMPARE(got.size(), expected.size() + noiseBytes);
    // Only the part before any noise is compared byte by byte; the noise is checked by size above.
    QCOMPARE(got.left(expected.size()).toHex(' '), expected.toHex(' '));
    QCOMPARE(m_line->receive(1, 100).toHex(' '), QByteArray()); // nothing more
}

// receive(1, 2000) waits for the first byte of a burst. receive(clean.size(), 2) then takes
// whatever else arrives within 2 ms, that is, the rest of the same tick. Byte by byte delivery
// would therefore count as many bursts.
void TestSimulator::latencyHandsTheReplyOverInBursts()
{
    // At 9600 bit/s the 69 bytes take 72 ms: byte by byte without the adapter's timer, in at most
    // six bursts 16 ms apart with it.
    m_sim->setFaults({.baud = 9600, .latencyMs = 16});
    const QByteArray clean = sealed(QByteArray::fromHex("010045") + DeviceState::defaultInfo());
    m_line->send(request("01 00 45"));
    QByteArray got;
    int bursts = 0;
    while (got.size() < clean.size()) {
        const QByteArray burst = m_line->receive(1, 2000);
        if (burst.isEmpty())
            break;
        got += burst + m_line->receive(clean.size(), 2);
        ++bursts;
    }
    QCOMPARE(got.toHex(' '), clean.toHex(' '));
    QVERIFY2(bursts <= 6, qPrintable(QString::number(bursts)));
}

void TestSimulator::slowUnitAnswersAfterTheQuickOne()
{
    // Both answer the native discovery: one after the other, so each reply comes whole.
    QList<LineDevice> line = lineOf("ks:12 ks:5");
    // Unit 12 is delayed by 80 ms, so unit 5 (05 00) replies first and the two replies do not
    // overlap.
    line[0].answerDelayMs = 80;
    m_sim->setDevices(line);
    m_line->send(request("FF 77 FF 00 00 00"));
    const QByteArray quick = reply("05 00 FF 00 00");
    const QByteArray slow = reply("0C 00 FF 00 00");
    QCOMPARE(m_line->receive(quick.size() + slow.size()).toHex(' '), (quick + slow).toHex(' '));
}

void TestSimulator::unitAnswersInAnothersName_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("answerAs");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");

    // The native device at 12 (0C) answers in the name of 13 (0D); the request itself is still
    // addressed to 12.
    QTest::newRow("native") << "ks:12" << 13 << "0C 00 43"
                            << "0D 00 43 01";
    // answerAs 300 fills both native address bytes: 2C 01.
    QTest::newRow("native, both address bytes") << "ks:12" << 300 << "0C 00 43"
                                                << "2C 01 43 01";
    QTest::newRow("Modbus") << "mb:12" << 13 << "0C 03 03 EE 00 01"
                            << "0D 03 02 00 01";
}

void TestSimulator::unitAnswersInAnothersName()
{
    QFETCH(QString, device);
    QFETCH(int, answerAs);
    QFETCH(QString, request);
    QFETCH(QString, answer);
    // Only the first device's answerAs is changed; it applies to this one unit.
    QList<LineDevice> line = lineOf(device);
    line[0].answerAs = uint16_t(answerAs);
    m_sim->setDevices(line);
    exchange({request}, {answer});
}

void TestSimulator::standardModbusMasterReadsAndWrites()
{
    // The Line is closed first, so the Qt Modbus client is the only user of the program's side of
    // the port.
    m_line.reset();
    m_sim->setProtocol(kProtocolModbus);
    m_sim->setAddress(17);
    QModbusRtuSerialClient client;
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, m_sim->portPath());
    // The default device answers at any speed, so 19200 is just a value the client accepts.
    client.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud19200);
    client.setTimeout(2000);
    // No retries, so a failing request fails once and the test's timing stays predictable.
    client.setNumberOfRetries(0);
    QVERIFY(client.connectDevice());
    QTRY_COMPARE(client.state(), QModbusDevice::ConnectedState);

    const auto finish = [](QModbusReply *reply) {
        // The Qt sender returns a null pointer when a request cannot be sent. The empty reply
        // stands in so callers can always dereference the result. The unique_ptr deletes each
        // reply when the test ends.
        std::unique_ptr<QModbusReply> owned(reply ? reply : new QModbusReply({}, 0));
        [[maybe_unused]] const bool finished =
            QTest::qWaitFor([&] { return owned->isFinished(); }, 5000);
        return owned;
    };

    auto read = finish(client.sendReadRequest({QModbusDataUnit::HoldingRegisters, 1000, 7}, 17));
    QCOMPARE(read->error(), QModbusDevice::NoError);
    // The third register now reads 17, the address set above, where the native defaults showed 1.
    QCOMPARE(read->result().values(), (QList<quint16>{3, 0, 17, 0, 1234, 24, 1}));

    auto writeMany = finish(client.sendWriteRequest(
        {QModbusDataUnit::HoldingRegisters, 1100, QList<quint16>{0x4142, 0x4344}}, 17));
    QCOMPARE(writeMany->error(), QModbusDevice::NoError);
    auto writeOne = finish(
        client.sendWriteRequest({QModbusDataUnit::HoldingRegisters, 1006, QList<quint16>{2}}, 17));
    QCOMPARE(writeOne->error(), QModbusDevice::NoError);
    QVERIFY(m_sim->state().info.startsWith("ABCD"));
    QCOMPARE(m_sim->state().brightness, 2);

    // Register 1007 is the first past the block from 1000, so the read is refused with an illegal
    // data address.
    auto refused = finish(client.sendReadRequest({QModbusDataUnit::HoldingRegisters, 1007, 1}, 17));
    QCOMPARE(refused->error(), QModbusDevice::ProtocolError);
    // The exception code, read from the data: Qt's own accessors load an out-of-range enum.
    QCOMPARE(refused->rawResult().data(), QByteArray(1, char(QModbusPdu::IllegalDataAddress)));
    client.disconnectDevice();
}

void TestSimulator::closingMakesThePortVanish()
{
    // The path is taken before close; once the simulator is closed, the slave device must no
    // longer open.
    QFile port(m_sim->slavePath());
    m_sim->close();
    QVERIFY(!m_sim->isRunning());
    QVERIFY(!port.open(QIODevice::ReadWrite));
}

void TestSimulator::devicesAnswerTheirOwnAddress_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("requests");
    QTest::addColumn<QString>("replies");

    QTest::newRow("three devices, two protocols")
        << "ks:5 mb:12 ks:300"
        << "05 00 43 | 0C 03 03 EE 00 01 | 2C 01 43 | 0D 00 43 | 05 03 03 EE 00 01"
        << "05 00 43 01 | 0C 03 02 00 01 | 2C 01 43 01 | | ";
    QTest::newRow("one address in both protocols, Modbus request") << "ks:7 mb:7"
                                                                   << "07 03 03 EE 00 01"
                                                                   << "07 03 02 00 01";
    // The Modbus device answers the low byte of its address; the native one needs both.
    QTest::newRow("native 261 beside Modbus 5") << "ks:261 mb:5"
                                                << "05 01 43 | 05 03 03 EE 00 01"
                                                << "05 01 43 01 | 05 03 02 00 01";
    // To a Modbus device a native frame to its address is a function it does not know.
    QTest::newRow("native frame heard by a Modbus device") << "mb:5"
                                                           << "05 00 43"
                                                           << "05 80 01";
    QTest::newRow("the native discovery finds the native device only") << "ks:5 mb:12"
                                                                       << "FF 77 FF 00 00 00"
                                                                       << "05 00 FF 00 00";
    QTest::newRow("a write changes only its device") << "ks:5 ks:6"
                                                     << "05 00 03 02 | 05 00 43 | 06 00 43"
                                                     << "05 00 03 00 | 05 00 43 02 | 06 00 43 01";
    QTest::newRow("a switch moves only its device to Modbus")
        << "ks:5 ks:6"
        << "00 00 FE 05 00 | 05 03 03 EE 00 01 | 06 00 43"
        << "00 00 FE 00 | 05 03 02 00 01 | 06 00 43 01";
}

// The listed devices replace the single default device before the exchange.
void TestSimulator::devicesAnswerTheirOwnAddress()
{
    QFETCH(QString, line);
    QFETCH(QString, requests);
    QFETCH(QString, replies);
    m_sim->setDevices(lineOf(line));
    exchange(requests.split('|'), replies.split('|'));
}

void TestSimulator::simultaneousRepliesCollide_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("request");
    // The length of the first device's lone reply is the length expected of the collided one.
    QTest::addColumn<QString>("alone"); // what the first device replies on its own

    QTest::newRow("native discovery, two devices") << "ks:5 ks:12"
                                                   << "FF 77 FF 00 00 00"
                                                   << "05 00 FF 00 00";
    QTest::newRow("native discovery, three devices") << "ks:1 ks:2 ks:3"
                                                     << "FF 77 FF 00 00 00"
                                                     << "01 00 FF 00 00";
    QTest::newRow("Modbus discovery, two devices") << "mb:5 mb:12"
                                                   << "FF 77 FF FF 00 01"
                                                   << "05 77 02 00 01";
    // The native device takes the Modbus discovery for a native one and answers it.
    QTest::newRow("Modbus discovery, a native and a Modbus device") << "mb:12 ks:5"
                                                                    << "FF 77 FF FF 00 01"
                                                                    << "0C 77 02 00 01";
    // The Modbus device takes a native frame to its slave number for an unknown function.
    QTest::newRow("one address in both protocols, native request") << "ks:7 mb:7"
                                                                   << "07 00 43"
                                                                   << "07 00 43 01";
    // Identical replies: the mix would read as one clean answer.
    QTest::newRow("two devices at one address") << "ks:1 ks:1"
                                                << "01 00 43"
                                                << "01 00 43 01";
    QTest::newRow("Modbus, two devices at one address") << "mb:9 mb:9"
                                                        << "09 03 03 E8 00 06"
                                                        << "09 03 0C 00 03 00 00 00 09 00 00 "
                                                           "04 D2 00 18";
}

void TestSimulator::simultaneousRepliesCollide()
{
    QFETCH(QString, line);
    QFETCH(QString, request);
    QFETCH(QString, alone);
    const QList<LineDevice> devices = lineOf(line);
    const QByteArray clean = reply(alone);

    // The first device is asked alone first, confirming it gives the clean reply within 300 ms and
    // nothing more.
    m_sim->setDevices(devices.mid(0, 1));
    m_line->send(::request(request));
    QCOMPARE(m_line->receive(clean.size() + 1, 300).toHex(' '), clean.toHex(' '));

    m_sim->setDevices(devices);
    QByteArrayList heard;
    for (int i = 0; i < 2; ++i) {
        m_line->send(::request(request));
        // One byte beyond the clean length is asked for, so a collision that adds bytes would show
        // in the size check below.
        heard << m_line->receive(clean.size() + 1, 300);
    }
    QCOMPARE(heard[0].size(), clean.size());
    QVERIFY2(!hasGoodCrc(heard[0], heard[0].size()), heard[0].toHex(' ').constData());
    // The second collision must match the first byte for byte, so the mix is the same every time.
    QCOMPARE(heard[1].toHex(' '), heard[0].toHex(' '));
    for (int device = 0; device < devices.size(); ++device)
        QCOMPARE(m_sim->receivedCount(device), 2);
}

void TestSimulator::deviceListensAtItsOwnSpeed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<int>>("speeds");    // the program's port, in turn
    // -1 means no device answers at that port speed.
    QTest::addColumn<QList<int>>("answering"); // the device that answers at each; -1: none

    QTest::newRow("19200: deaf at 9600, answers at 19200")
        << "ks:1@19200"
        << "01 00 43"
        << "01 00 43 01" << QList<int>{9600, 19200} << QList<int>{-1, 0};
    QTest::newRow("any speed") << "ks:1"
                               << "01 00 43"
                               << "01 00 43 01" << QList<int>{1200, 9600, 115200}
                               << QList<int>{0, 0, 0};
    QTest::newRow("Modbus at 115200")
        << "mb:1@115200"
        << "01 03 03 EE 00 01"
        << "01 03 02 00 01" << QList<int>{19200, 115200, 57600} << QList<int>{-1, 0, -1};
    // No collision: each hears only its own speed.
    QTest::newRow("one address at two speeds")
        << "ks:1@9600 ks:1@19200"
        << "01 00 43"
        << "01 00 43 01" << QList<int>{9600, 19200, 38400} << QList<int>{0, 1, -1};
}

void TestSimulator::deviceListensAtItsOwnSpeed()
{
    QFETCH(QString, line);
    QFETCH(QString, request);
    QFETCH(QString, answer);
    QFETCH(QList<int>, speeds);
    QFETCH(QList<int>, answering);
    const QList<LineDevice> devices = lineOf(line);
    m_sim->setDevices(devices);
    const QByteArray expected = reply(answer);
    QList<qint64> heard(devices.size(), 0);
    for (qsizetype i = 0; i < speeds.size(); ++i) {
        // The speed is set on the program's side; the simulator reads it from the pseudo-terminal
        // before each frame.
        m_line->setSpeed(speeds[i]);
        m_line->send(::request(request));
        const QByteArray got = m_line->receive(expected.size() + 1, 300);
        QCOMPARE(got.toHex(' '), answering[i] < 0 ? QByteArray() : expected.toHex(' '));
        if (answering[i] >= 0)
            ++heard[answering[i]];
    }
    // A frame at another speed is not even recorded as received.
    for (int device = 0; device < devices.size(); ++device)
        QCOMPARE(m_sim->receivedCount(device), heard[device]);
}

void TestSimulator::keepsOnlyTheLastFrames()
{
    // 50 more frames than are kept, so the oldest 50 must have been dropped.
    constexpr int kSent = int(IndicatorSimulator::kKeptFrames) + 50;
    constexpr int kBatch = 100; // well within the pseudo-terminal's queue
    // Each frame is a Modbus read with n as its register address, high byte first, so every frame
    // differs and its position can be recognised.
    const auto frame = [](int n) {
        return sealed(QByteArray::fromHex("0103") + char(n >> 8) + char(n & 0xFF) +
                      QByteArray::fromHex("0001"));
    };
    // Silent and in Modbus, the simulator takes frames in without answering, so no replies fill
    // the queue.
    m_sim->setSilent(true);
    m_sim->setProtocol(kProtocolModbus);
    for (int sent = 0; sent < kSent;) {
        QByteArray batch;
        // The inner loop advances the same sent counter as the outer one, up to 100 frames a batch
        // and no further than kSent.
        for (const int end = std::min(sent + kBatch, kSent); sent < end; ++sent)
            batch += frame(sent);
        m_line->send(batch);
        // Waits until the simulator has taken the whole batch before the next, so the
        // pseudo-terminal never holds more than one batch.
        QTRY_COMPARE(m_sim->receivedCount(), qint64(sent));
    }
    const QByteArrayList kept = m_sim->receivedFrames();
    QCOMPARE(kept.size(), IndicatorSimulator::kKeptFrames);
    // The oldest frame kept is frame(50) when exactly kKeptFrames are kept, since the 50 before it
    // were dropped.
    QCOMPARE(kept.front().toHex(' '), frame(kSent - int(kept.size())).toHex(' '));
    QCOMPARE(kept.back().toHex(' '), frame(kSent - 1).toHex(' '));

    // Clearing resets both the count and the kept frames.
    m_sim->clearReceived();
    QCOMPARE(m_sim->receivedCount(), 0);
    QVERIFY(m_sim->receivedFrames().isEmpty());
}

void TestSimulator::executableServesUntilSignalled_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestSimulator::executableServesUntilSignalled()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString link = dir.filePath("indicator");
    QProcess sim;
    // INDICATOR_SIM_PATH names the executable under test. --link asks it to put a symbolic link to
    // its slave at the given path.
    sim.start(INDICATOR_SIM_PATH, {"--link", link, "--protocol", "mb", "--address", "7"});
    QVERIFY(sim.waitForReadyRead(5000));
    // The first line printed is the slave's path; the link must point to it.
    const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY(slave.startsWith("/dev/"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), slave);
    {
        // The scope closes the Line before the signal, so the link can be removed without the test
        // holding the device open.
        Line line(link);
        line.send(request("07 03 03 EE 00 01"));
        QCOMPARE(line.receive(7).toHex(' '), reply("07 03 02 00 01").toHex(' '));
    }
    ::kill(pid_t(sim.processId()), signal);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // On a clean exit from either signal, the link is removed as well as the status reported as 0.
    QVERIFY(!QFileInfo::exists(link));
}

void TestSimulator::executablePlaysALine()
{
    QProcess sim;
    // Two units: native 5 at any speed and Modbus 12 listening at 19200 only.
    sim.start(INDICATOR_SIM_PATH, {"--device", "ks:5", "--device", "mb:12@19200"});
    QVERIFY(sim.waitForReadyRead(5000));
    Line line(QString::fromLocal8Bit(sim.readLine()).trimmed());
    QVERIFY(line.isOpen());
    const QByteArray modbusRequest = request("0C 03 03 EE 00 01");
    const QByteArray modbusReply = reply("0C 03 02 00 01");
    line.setSpeed(9600);
    line.send(modbusRequest);
    // At 9600, Modbus unit 12 hears nothing, so nothing comes within 300 ms.
    QCOMPARE(line.receive(1, 300), QByteArray());
    line.send(request("05 00 43"));
    QCOMPARE(line.receive(4).toHex(' '), reply("05 00 43 01").toHex(' '));
    line.setSpeed(19200);
    line.send(modbusRequest);
    QCOMPARE(line.receive(modbusReply.size()).toHex(' '), modbusReply.toHex(' '));
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

void TestSimulator::executablePlaysTheAdapterAndASlowUnit()
{
    QProcess sim;
    // Echo, a 16 ms adapter tick, unit 6 delayed by 200 ms, and 2 noise bytes 100 ms after each
    // reply.
    sim.start(INDICATOR_SIM_PATH, {"--device", "ks:5", "--device", "ks:6", "--echo", "--latency",
                                   "16", "--answer-delay", "6:200", "--noise-after", "2@100"});
    QVERIFY(sim.waitForReadyRead(5000));
    Line line(QString::fromLocal8Bit(sim.readLine()).trimmed());
    QVERIFY(line.isOpen());
    // Unit 5 answers at once, unit 6 200 ms later; the noise comes 100 ms after each reply.
    const std::tuple<const char *, const char *, int> asked[] = {{"05 00 43", "05 00 43 01", 100},
                                                                 {"06 00 43", "06 00 43 01", 300}};
    for (const auto &[hex, answer, atLeastMs] : asked) {
        QElapsedTimer elapsed;
        elapsed.start();
        const QByteArray sent = request(hex);
        line.send(sent);
        const QByteArray expected = sent + reply(answer);
        // The extra short read catches any byte beyond the echo, the reply and the two noise
        // bytes.
        const QByteArray got = line.receive(expected.size() + 2) + line.receive(1, 50);
        QVERIFY(elapsed.elapsed() >= atLeastMs);
        QCOMPARE(got.size(), expected.size() + 2);
        QCOMPARE(got.left(expected.size()).toHex(' '), expected.toHex(' '));
    }
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

void TestSimulator::executablePutsTheNextUnitOnTheLineOnSignal()
{
    QProcess sim;
    sim.start(INDICATOR_SIM_PATH, {"--protocol", "mb", "--address", "7"});
    QVERIFY(sim.waitForReadyRead(5000));
    Line line(QString::fromLocal8Bit(sim.readLine()).trimmed());
    QVERIFY(line.isOpen());
    const QByteArray readSerial = request("07 03 03 EC 00 01");
    line.send(readSerial);
    // The factory number reads 04 D2, which is 1234, as listed in the defaults.
    QCOMPARE(line.receive(7).toHex(' '), reply("07 03 02 04 D2").toHex(' ')); // 1234
    line.send(request("07 06 03 EE 00 02"));
    // A successful function 6 write is echoed unchanged, so the expected reply is built with
    // request rather than reply.
    QCOMPARE(line.receive(8).toHex(' '), request("07 06 03 EE 00 02").toHex(' '));

    // The next unit: as the options give it, one factory number further, nothing written kept.
    ::kill(pid_t(sim.processId()), SIGUSR1);
    QByteArray serial;
    const QDeadlineTimer replaced(10000);
    // Each pass waits 20 ms, sends the read and takes up to 7 bytes. An earlier unit's reply or a
    // partial read keeps the loop going.
    while (serial != reply("07 03 02 04 D3") && !replaced.hasExpired()) {
        QTest::qWait(20);
        line.send(readSerial);
        serial = line.receive(7);
    }
    // 04 D3 is 1235, one past the first unit.
    QCOMPARE(serial.toHex(' '), reply("07 03 02 04 D3").toHex(' '));
    line.send(request("07 03 03 EE 00 01"));
    // Brightness reads 1 again: the 2 written to the first unit did not carry over.
    QCOMPARE(line.receive(7).toHex(' '), reply("07 03 02 00 01").toHex(' '));
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

void TestSimulator::executableRefusesBadDevices_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // in the message
    // Each row gives the options passed and the option name that the error text must contain.
    QTest::newRow("unknown protocol") << QStringList{"--device", "xx:5"} << "--device";
    QTest::newRow("address 0") << QStringList{"--device", "ks:0"} << "--device";
    QTest::newRow("address 65001") << QStringList{"--device", "mb:65001"} << "--device";
    QTest::newRow("speed 0") << QStringList{"--device", "ks:5@0"} << "--device";
    QTest::newRow("no address") << QStringList{"--device", "ks"} << "--device";
    QTest::newRow("one bad among good")
        << QStringList{"--device", "ks:5", "--device", "mb:1@"} << "--device";
    // A --device list together with --address is also refused, naming --device.
    QTest::newRow("beside --address")
        << QStringList{"--device", "ks:5", "--address", "3"} << "--device";
    QTest::newRow("noise without a count") << QStringList{"--noise-after", "@5"} << "--noise-after";
    QTest::newRow("noise at a negative time")
        << QStringList{"--noise-after", "2@-5"} << "--noise-after";
    QTest::newRow("answer delay without a time")
        << QStringList{"--answer-delay", "5:"} << "--answer-delay";
    // 5000 is refused as a latency beyond one second.
    QTest::newRow("latency beyond a second") << QStringList{"--latency", "5000"} << "--latency";
}

void TestSimulator::executableRefusesBadDevices()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QProcess sim;
    sim.start(INDICATOR_SIM_PATH, arguments);
    QVERIFY(sim.waitForFinished(5000));
    // Exit code 2 for a bad option, with nothing written to standard output and the option named
    // on standard error.
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardOutput().isEmpty());
    QVERIFY(sim.readAllStandardError().contains(named.toLatin1()));
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
