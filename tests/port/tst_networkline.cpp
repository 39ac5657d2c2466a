/*
 * Drives SerialPort against network serial servers: ser2net in front of a pseudo-terminal, and
 * ScriptedServer, a TCP server on its own thread that records what it hears and answers by script.
 * init() gives each test a fresh pseudo-terminal, a link to it in a temporary directory, and a
 * fresh port. cleanup() drops the port before killing ser2net and closing the terminal.
 * startServer must run before Open so the port knows the server's name. Helpers poll in 5 ms steps
 * up to a shared deadline. failureOf turns a thrown PortError into its text and returns an empty
 * string when the call succeeds.
 */
#include "eventloopwatch.h"
#include "porttexts.h"
#include "portwatcher.h"
#include "pseudoterminal.h"
#include "ser2netserver.h"
#include "serialport.h"
#include "unansweringserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

using Mode = Ser2NetServer::Mode;

// Generous: the machine is shared.
constexpr int kArrivesWithinMs = 5000;

// Catches only PortError: any other exception still ends the test.
template <typename Call> QString failureOf(Call call)
{
    try {
        call();
    } catch (const PortError &error) {
        return error.text();
    }
    return {};
}

void writeTo(SerialPort &port, const QByteArray &bytes)
{
    port.Write(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
}

// Collects what reaches the pseudo-terminal until `size` bytes are in or the deadline passes; on a
// time-out it returns what came, and the caller's compare shows the shortfall.
QByteArray readFromMaster(PseudoTerminal &pty, qsizetype size)
{
    QByteArray bytes;
    const QDeadlineTimer deadline(kArrivesWithinMs);
    while (bytes.size() < size && !deadline.hasExpired()) {
        QTest::qWait(5);
        bytes += pty.readAvailable();
    }
    return bytes;
}

// What the port's queue holds once `size` bytes are there (or the wait gave up).
QByteArray readFromPort(SerialPort &port, int size)
{
    const QDeadlineTimer deadline(kArrivesWithinMs);
    while (port.InBufCount() < size && !deadline.hasExpired())
        QTest::qWait(5);
    // The buffer is sized from the count after the wait and then trimmed to what Read actually
    // returned.
    QByteArray bytes(port.InBufCount(), '\0');
    bytes.resize(port.Read(reinterpret_cast<uint8_t *>(bytes.data()), int(bytes.size())));
    return bytes;
}

// All 256 byte values in order, 0x00 to 0xFF.
QByteArray everyByteValue()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

// A serial server played by the test, on a thread of its own (the port's open waits for it): it
// accepts one connection, keeps what it receives, and answers as its script says.
class ScriptedServer : public QThread
{
public:
    // Any script other than SpeedOnlyAcknowledged records bytes and never answers.
    enum class Script {
        Silent,               // accepts and never says a word
        SpeedOnlyAcknowledged // takes the COM-PORT option, acknowledges the speed and no more
    };

    // Blocks until run() is listening, so portName() already carries the real TCP port when the
    // constructor returns.
    explicit ScriptedServer(Script script)
        : m_script(script)
    {
        start();
        m_listening.acquire();
    }
    // run() looks at m_stop every 20 ms, in both the accept loop and the read loop, so wait()
    // returns soon after.
    ~ScriptedServer() override
    {
        m_stop = true;
        wait();
    }

    QString portName(const char *scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_tcpPort);
    }
    QByteArray received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }
    // Sent in pieces, each as a segment of its own.
    void sendInPieces(const QByteArrayList &pieces)
    {
        QMutexLocker lock(&m_mutex);
        m_toSend += pieces;
    }

private:
    void run() override
    {
        // Port zero lets the system pick a free port, read back just before the semaphore is
        // released.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_tcpPort = server.serverPort();
        m_listening.release();
        while (!m_stop && !server.waitForNewConnection(20)) {
        }
        // Only the first connection is served; a later client is never accepted.
        std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
        if (!client)
            return;
        // LowDelayOption turns off Nagle's delay so each piece goes out as it is written.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        while (!m_stop && client->state() == QAbstractSocket::ConnectedState) {
            if (client->waitForReadyRead(20))
                take(*client, client->readAll());
            for (const QByteArray &piece : takeWhatToSend()) {
                client->write(piece);
                client->waitForBytesWritten(1000);
                // The pause keeps consecutive pieces in separate TCP segments, so the port must
                // join an escape split across them.
                QThread::msleep(50);
            }
        }
    }

    // Called on the server thread only, which is why m_agreed and m_speedAcknowledged need no
    // lock.
    void take(QTcpSocket &client, const QByteArray &bytes)
    {
        // A copy of everything received so far is searched outside the lock, so a sequence split
        // across reads is still found.
        QByteArray sofar;
        {
            QMutexLocker lock(&m_mutex);
            m_received += bytes;
            sofar = m_received;
        }
        if (m_script != Script::SpeedOnlyAcknowledged)
            return;
        // Answers the option offer once, with the fixed reply the script gives.
        if (!m_agreed && sofar.contains(QByteArray::fromHex("fffb2c"))) {
            m_agreed = true;
            client.write(QByteArray::fromHex("fffd2c"));
        }
        const qsizetype speed = sofar.indexOf(QByteArray::fromHex("fffa2c01"));
        // The speed command is answered only once its head (4 bytes), value (4 bytes) and end (2
        // bytes) have all arrived: speed + 10 bytes. The four value bytes are echoed back under
        // the reply head.
        if (!m_speedAcknowledged && speed >= 0 && sofar.size() >= speed + 10) {
            m_speedAcknowledged = true;
            client.write(QByteArray::fromHex("fffa2c65") + sofar.mid(speed + 4, 4) +
                         QByteArray::fromHex("fff0"));
        }
        client.flush();
    }

    QByteArrayList takeWhatToSend()
    {
        QMutexLocker lock(&m_mutex);
        // Hands over the queue and leaves it empty in one locked step, so a piece queued meanwhile
        // is neither lost nor sent twice.
        return std::exchange(m_toSend, {});
    }

    const Script m_script;
    QSemaphore m_listening;
    // Atomic because the destructor sets it on the test's thread while run() reads it.
    std::atomic<bool> m_stop = false;
    // Written by run() before the semaphore release and read by portName() on the test's thread.
    std::atomic<quint16> m_tcpPort = 0;
    bool m_agreed = false;
    bool m_speedAcknowledged = false;
    // Guards m_received and m_toSend, which both threads use; mutable so received() can lock it
    // while const.
    mutable QMutex m_mutex;
    QByteArray m_received;
    QByteArrayList m_toSend;
};

} // namespace

Q_DECLARE_METATYPE(Ser2NetServer::Mode)

// The port on a serial server: ser2net in front of a pseudo-terminal, and a server played by the
// test for what ser2net never does.
class TestNetworkLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bytesPassUnchangedBothWays_data();
    void bytesPassUnchangedBothWays();
    void speedIsSetOverRfc2217Only_data();
    void speedIsSetOverRfc2217Only();
    void aSecondClientIsToldThePortIsTaken_data();
    void aSecondClientIsToldThePortIsTaken();
    void lostServerIsToldOnceAndReconnectedWhenBack_data();
    void lostServerIsToldOnceAndReconnectedWhenBack();

    void failedConnectionsSayWhatFailed_data();
    void failedConnectionsSayWhatFailed();
    void silentServer_data();
    void silentServer();
    void unansweredConnectHoldsUpOnlyTheOperatorsOpen();
    void unacknowledgedModemLinesAreNoError();

private:
    bool startServer(Mode mode, int baud = 9600);

    QTemporaryDir m_dir;
    PseudoTerminal m_pty;
    Ser2NetServer m_server;
    std::unique_ptr<SerialPort> m_port;
};

void TestNetworkLine::init()
{
    // The link gives ser2net a fixed path inside the temporary directory for the terminal's slave.
    QVERIFY2(m_pty.open() && m_pty.link(m_dir.filePath(QStringLiteral("rs485"))),
             qPrintable(m_pty.errorString()));
    m_port = std::make_unique<SerialPort>();
}

void TestNetworkLine::cleanup()
{
    // The port goes first, while the server it is connected to still exists.
    m_port.reset();
    m_server.kill();
    m_pty.close();
}

bool TestNetworkLine::startServer(Mode mode, int baud)
{
    // Fails when ser2net cannot start; its error is logged, and the caller's QVERIFY stops the
    // test.
    if (!m_server.start(m_pty.portPath(), mode, baud)) {
        qWarning() << m_server.errorString();
        return false;
    }
    // The port is pointed at the server only after a successful start, since portName depends on
    // it.
    m_port->setPort(m_server.portName());
    return true;
}

void TestNetworkLine::bytesPassUnchangedBothWays_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("rfc2217") << Mode::Rfc2217;
    QTest::newRow("raw") << Mode::Raw;
}

void TestNetworkLine::bytesPassUnchangedBothWays()
{
    QFETCH(Mode, mode);
    QVERIFY(startServer(mode));
    m_port->Open();
    QVERIFY(m_port->isOpen());
    // Every value, 0xFF and the Telnet commands' own bytes among them.
    const QByteArray all = everyByteValue();
    writeTo(*m_port, all);
    QCOMPARE(readFromMaster(m_pty, all.size()), all);
    QVERIFY(m_pty.write(all + all));
    // 512 bytes are written at once, so the port must hold more than one read's worth before they
    // are compared.
    QCOMPARE(readFromPort(*m_port, int(all.size() * 2)), all + all);
    // A purge leaves the line working. The server takes it in order with the data: once a byte
    // sent after it is through, so is the purge.
    m_port->ClearBuffer(true, true);
    writeTo(*m_port, "\x07");
    QCOMPARE(readFromMaster(m_pty, 1), QByteArray("\x07"));
    QVERIFY(m_pty.write(all));
    // After the purge and the one-byte check, a full run of every value still arrives intact from
    // the terminal's side.
    QCOMPARE(readFromPort(*m_port, int(all.size())), all);
}

void TestNetworkLine::speedIsSetOverRfc2217Only_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("lineSpeed");
    QTest::newRow("rfc2217: the tool's speed") << Mode::Rfc2217 << 19200;
    QTest::newRow("raw: the server's own") << Mode::Raw << 9600;
}

void TestNetworkLine::speedIsSetOverRfc2217Only()
{
    QFETCH(Mode, mode);
    QFETCH(int, lineSpeed);
    QVERIFY(startServer(mode, 9600));
    // The port asks for 19200 while ser2net is set for 9600; the terminal's speed shows which one
    // won.
    m_port->setBaudRate(19200);
    m_port->Open();
    // The server opens its device once a client is there.
    QTRY_COMPARE_WITH_TIMEOUT(m_pty.slaveSpeed(), lineSpeed, kArrivesWithinMs);
}

void TestNetworkLine::aSecondClientIsToldThePortIsTaken_data()
{
    // Runs for both modes, as in the byte-passing test.
    bytesPassUnchangedBothWays_data();
}

void TestNetworkLine::aSecondClientIsToldThePortIsTaken()
{
    QFETCH(Mode, mode);
    QVERIFY(startServer(mode));
    m_port->Open();
    SerialPort second;
    second.setPort(m_server.portName());
    const QString text = failureOf([&] { second.Open(); });
    // The first two lines must be the taken-port text and the port line naming the server; further
    // lines are not compared except for the TCP port number.
    QCOMPARE(text.section(u'\n', 0, 1),
             PortTexts::portTaken() + u'\n' + PortTexts::portLine().arg(m_server.portName()));
    QVERIFY2(text.contains(QString::number(m_server.tcpPort())), qPrintable(text));
    QVERIFY(!second.isOpen());
    // The first client keeps its line.
    writeTo(*m_port, "\x01\x02");
    // The refused second open must not disturb the first client's connection.
    QCOMPARE(readFromMaster(m_pty, 2), QByteArray("\x01\x02"));
}

void TestNetworkLine::lostServerIsToldOnceAndReconnectedWhenBack_data()
{
    bytesPassUnchangedBothWays_data();
}

void TestNetworkLine::lostServerIsToldOnceAndReconnectedWhenBack()
{
    QFETCH(Mode, mode);
    QVERIFY(startServer(mode));
    // The watcher is created before Open so it follows the port from the start and sees the loss.
    PortWatcher watcher(*m_port);
    QSignalSpy lost(m_port.get(), &SerialPort::portLost);
    QSignalSpy away(&watcher, &PortWatcher::stillAway);
    QSignalSpy back(&watcher, &PortWatcher::portBack);
    m_port->Open();

    m_server.kill();
    // Exactly one portLost, even though the watcher keeps retrying afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, kArrivesWithinMs);
    QCOMPARE(lost.first().first().toString(),
             PortTexts::connectionLost().arg(QStringLiteral("127.0.0.1")).arg(m_server.tcpPort()));
    QVERIFY(!m_port->isOpen());
    // While lost, writing fails with the not-open text, not a network error.
    QCOMPARE(failureOf([&] { writeTo(*m_port, "\x01"); }), PortTexts::notOpen());
    // Refused while the server is away: looked for again about once a second.
    QTRY_VERIFY_WITH_TIMEOUT(away.size() >= 2, kArrivesWithinMs);
    QCOMPARE(back.size(), 0);

    // Restarting on the same TCP port lets the watcher's next try succeed.
    QVERIFY(m_server.restart());
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, kArrivesWithinMs);
    QVERIFY(m_port->isOpen());
    // Still one loss: a successful reconnect adds no further portLost.
    QCOMPARE(lost.size(), 1);
    writeTo(*m_port, "\x05\xff");
    QCOMPARE(readFromMaster(m_pty, 2), QByteArray("\x05\xff"));
}

void TestNetworkLine::failedConnectionsSayWhatFailed_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("named"); // in the hint

    // A port just free: nothing listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 unused = probe.serverPort();
    probe.close();
    const QString refused = QStringLiteral("rfc2217://127.0.0.1:%1").arg(unused);
    QTest::newRow("refused") << refused << PortTexts::serverRefused() << QString::number(unused);
    QTest::newRow("refused, raw") << QStringLiteral("tcp://127.0.0.1:%1").arg(unused)
                                  << PortTexts::serverRefused() << QString::number(unused);
    QTest::newRow("name not found")
        << QStringLiteral("rfc2217://no-such-server.invalid:4001") << PortTexts::serverNotFound()
        << QStringLiteral("no-such-server.invalid");
    // With no TCP port in the name the hint names the scheme, not a host.
    QTest::newRow("no TCP port") << QStringLiteral("rfc2217://gateway")
                                 << PortTexts::badNetworkPort() << QStringLiteral("rfc2217://");
}

void TestNetworkLine::failedConnectionsSayWhatFailed()
{
    QFETCH(QString, portName);
    QFETCH(QString, what);
    QFETCH(QString, named);
    m_port->setPort(portName);
    const QString text = failureOf([&] { m_port->Open(); });
    const QStringList lines = text.split(u'\n');
    // Every failed connect gives exactly three lines: what failed, the port line, and a hint.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], what);
    QCOMPARE(lines[1], PortTexts::portLine().arg(portName));
    QVERIFY2(lines[2].contains(named), qPrintable(text));
    QVERIFY(!m_port->isOpen());
}

void TestNetworkLine::silentServer_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("opens");
    QTest::newRow("rfc2217: no answer to the negotiation") << "rfc2217" << false;
    // Bytes only: nothing to wait for; the exchange's time-out tells of the missing replies.
    QTest::newRow("raw: open, and the request goes out") << "tcp" << true;
}

void TestNetworkLine::silentServer()
{
    QFETCH(QString, scheme);
    QFETCH(bool, opens);
    // The silent server accepts the connection but never answers, so only the rfc2217 scheme,
    // which waits for the negotiation, fails to open.
    ScriptedServer server(ScriptedServer::Script::Silent);
    const QString name = server.portName(qPrintable(scheme));
    m_port->setPort(name);
    QElapsedTimer opening;
    opening.start();
    const QString text = failureOf([&] { m_port->Open(); });
    QCOMPARE(m_port->isOpen(), opens);
    if (!opens) {
        QCOMPARE(text.section(u'\n', 0, 0), PortTexts::serverSilent());
        // The connect time-out bounds the wait: neither at once nor for ever.
        QVERIFY2(opening.elapsed() >= 2500 && opening.elapsed() < 10000,
                 qPrintable(QString::number(opening.elapsed())));
        return;
    }
    const QByteArray request = QByteArray::fromHex("010043");
    writeTo(*m_port, request);
    QTRY_COMPARE_WITH_TIMEOUT(server.received(), request, kArrivesWithinMs);
    // 200 ms of quiet shows that the port invented no reply; the request was never answered.
    QTest::qWait(200);
    QCOMPARE(m_port->InBufCount(), 0);
}

void TestNetworkLine::unansweredConnectHoldsUpOnlyTheOperatorsOpen()
{
    QVERIFY(startServer(Mode::Rfc2217));
    PortWatcher watcher(*m_port);
    QSignalSpy away(&watcher, &PortWatcher::stillAway);
    QSignalSpy back(&watcher, &PortWatcher::portBack);
    m_port->Open();
    // Once ser2net dies the watcher begins its retries, shown by the first stillAway signal.
    m_server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(!away.isEmpty(), kArrivesWithinMs);

    // The server's host stops answering altogether.
    auto unanswering = std::make_unique<UnansweringServer>();
    // The unanswering server takes ser2net's old TCP port, so both the operator's open and the
    // watcher's retries reach a host that never answers.
    QVERIFY(unanswering->listen(m_server.tcpPort()));
    SerialPort operatorsPort;
    operatorsPort.setPort(m_server.portName());
    QElapsedTimer opening;
    opening.start();
    QCOMPARE(failureOf([&] { operatorsPort.Open(); }).section(u'\n', 0, 0),
             PortTexts::serverSilent());
    // The connect time-out bounds the wait: neither at once nor for ever.
    QVERIFY2(opening.elapsed() >= 2500 && opening.elapsed() < 10000,
             qPrintable(QString::number(opening.elapsed())));

    // The waiting line asks the same host meanwhile, without holding up the event loop.
    const EventLoopWatch loop;
    const qsizetype awayBefore = away.size();
    QTest::qWait(4000);
    // The event loop must never stall for 1.5 s during the 4 s wait, even though each retry faces
    // an unanswered connect.
    QVERIFY2(loop.longestGapMs() < 1500, qPrintable(QString::number(loop.longestGapMs())));
    QVERIFY(away.size() - awayBefore >= 2);
    QCOMPARE(back.size(), 0);

    // Freeing the TCP port first lets ser2net listen there again.
    unanswering.reset();
    QVERIFY(m_server.restart());
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, kArrivesWithinMs);
    writeTo(*m_port, "\x05");
    QCOMPARE(readFromMaster(m_pty, 1), QByteArray("\x05"));
}

void TestNetworkLine::unacknowledgedModemLinesAreNoError()
{
    // This server answers the option offer and the speed command but nothing else the port sends.
    ScriptedServer server(ScriptedServer::Script::SpeedOnlyAcknowledged);
    m_port->setPort(server.portName("rfc2217"));
    m_port->setBaudRate(19200);
    m_port->Open();
    // The open must succeed even though most settings go unacknowledged.
    QVERIFY(m_port->isOpen());
    const QByteArray settings = server.received();
    // Every one of these sequences must appear in what the server received, acknowledged or not.
    for (const char *command : {"fffa2c0100004b00fff0", "fffa2c0208fff0", "fffa2c0301fff0",
                                "fffa2c0401fff0", "fffa2c0508fff0", "fffa2c050bfff0"})
        QVERIFY2(settings.contains(QByteArray::fromHex(command)), command);

    // 0xFF doubled on the way out; the purge named for both of the server's buffers.
    m_port->ClearBuffer(true, true);
    writeTo(*m_port, "\x01\xff\x02");
    // The purge command must come just before the data, and the 0xFF in the data must go out
    // doubled.
    QTRY_VERIFY_WITH_TIMEOUT(
        server.received().endsWith(QByteArray::fromHex("fffa2c0c03fff001ffff02")),
        kArrivesWithinMs);

    // An escape cut between two segments is one data byte.
    server.sendInPieces({QByteArray::fromHex("07ff"), QByteArray::fromHex("ff08")});
    // The two segments must decode to three data bytes, the doubled 0xFF across the boundary
    // giving a single 0xFF.
    QCOMPARE(readFromPort(*m_port, 3).toHex(' '), QByteArray("07 ff 08"));
}

QTEST_MAIN(TestNetworkLine)
#include "tst_networkline.moc"
