/*
 * Exercises SerialPort against a pseudo-terminal. It covers opening by path, bare name or link,
 * the operator texts on failure, 8N1 line settings at the chosen speed, and refusal of changes
 * while open or of I/O while closed. On the receive side it covers rxChar on the main thread, a
 * bounded receive queue, and a single quiet portLost report when the device hangs up. init opens a
 * fresh pseudo-terminal linked in the test's temporary directory and points a closed SerialPort at
 * that link. Tests either write through the port and read the master side with readFromMaster, or
 * write on the master and watch InBufCount, Read and the signals.
 */
#include "porttexts.h"
#include "pseudoterminal.h"
#include "serialport.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <sys/resource.h>
#include <termios.h>

namespace {

const QByteArray kFrame = QByteArray::fromHex("01004361f1");

// Runs call and returns the text of any PortError it throws, or an empty string when it returns
// normally. Other exceptions pass through.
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
    // Write takes a byte pointer and an int count, so the QByteArray data is reinterpreted and its
    // size narrowed to int.
    port.Write(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
}

// Polls the master every 5 ms, running the event loop so the port's handlers can act, until size
// bytes have arrived or 5 s pass. On timeout it returns fewer bytes, and it can return more if
// more were waiting.
QByteArray readFromMaster(PseudoTerminal &pty, qsizetype size)
{
    QByteArray bytes;
    const QDeadlineTimer deadline(5000);
    while (bytes.size() < size && !deadline.hasExpired()) {
        QTest::qWait(5);
        bytes += pty.readAvailable();
    }
    return bytes;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Qt locks a port by its name and frees the lock only after the device, so another test process
// may be handed the same pseudo-terminal while the lock is still held: a link of our own gives
// every port a name no other process uses.
bool openUnderOwnName(PseudoTerminal &pty, const QTemporaryDir &dir)
{
    return pty.open() && pty.link(dir.filePath(QStringLiteral("rs485")));
}

// How opensByPathBareNameOrLink names the device: its /dev path, that path without /dev/, or the
// link that init made.
enum class NameForm { DevicePath, BareName, Link };

} // namespace

// Each test gets a fresh pseudo-terminal and a closed port naming it through a link of its own.
class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openFailsWithTheOperatorText_data();
    void openFailsWithTheOperatorText();
    void secondOpenOfTheSamePortIsBusy();
    void opensByPathBareNameOrLink_data();
    void opensByPathBareNameOrLink();
    void openSetsEightNoneOneAtTheChosenSpeed_data();
    void openSetsEightNoneOneAtTheChosenSpeed();
    void nameAndSpeedAreRefusedWhileOpen();
    void closedPortRefusesPurgeAndWrite();

    void receivedBytesReachAnotherThreadInOrder();
    void clearBufferDropsWaitingBytesAndTheirNotification();
    void rxCharNeverFiresInsideWrite();
    void noiseOnAnIdleLineKeepsOnlyTheNewestBytes_data();
    void noiseOnAnIdleLineKeepsOnlyTheNewestBytes();

    void vanishedPortIsReportedOnceAndQuietly_data();
    void vanishedPortIsReportedOnceAndQuietly();
    void bytesPurgedBeforeTheirReadAreNoLostPort();
    void hungUpPurgeOrWriteIsTheLossNotAnErrorOfItsOwn_data();
    void hungUpPurgeOrWriteIsTheLossNotAnErrorOfItsOwn();

private:
    QTemporaryDir m_dir;
    PseudoTerminal m_pty;
    std::unique_ptr<SerialPort> m_port;
};

void TestSerialPort::init()
{
    QVERIFY2(openUnderOwnName(m_pty, m_dir), qPrintable(m_pty.errorString()));
    m_port = std::make_unique<SerialPort>();
    m_port->setPort(m_pty.portPath());
}

void TestSerialPort::cleanup()
{
    // The port is destroyed before the pseudo-terminal it reads from is closed.
    m_port.reset();
    m_pty.close();
}

void TestSerialPort::openFailsWithTheOperatorText_data()
{
    QTest::addColumn<bool>("regularFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Unique names: Qt locks a port by its name, also while finding it missing.
    const QString missing =
        QStringLiteral("pultimoNoSuchPort%1").arg(QCoreApplication::applicationPid());
    QTest::newRow("missing device path")
        << false << QStringLiteral("/dev/") + missing << PortTexts::notFound();
    QTest::newRow("missing bare name") << false << missing << PortTexts::notFound();
    // An empty name has no port line, so the test checks the second line only when a name is
    // given.
    QTest::newRow("no name") << false << QString() << PortTexts::notFound();
    // A temporary regular file can be opened but is not a terminal, so applying line settings
    // fails.
    QTest::newRow("not a terminal") << true << QString() << PortTexts::lineSettingsFailed();
}

void TestSerialPort::openFailsWithTheOperatorText()
{
    QFETCH(bool, regularFile);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QTemporaryFile file;
    // Opening the QTemporaryFile creates it on disk for Open to find. Its generated name replaces
    // the row's empty one.
    if (regularFile) {
        QVERIFY(file.open());
        name = file.fileName();
    }
    m_port->setPort(name);
    const QStringList lines = failureOf([this] { m_port->Open(); }).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), text);
    // The port is named, and something follows that the operator can act on.
    if (!name.isEmpty())
        QCOMPARE(lines.value(1), QStringLiteral("Порт: ") + name);
    // Even without a name, at least a second line follows the headline.
    QVERIFY(lines.size() >= 2);
    QVERIFY(!m_port->isOpen());
}

void TestSerialPort::secondOpenOfTheSamePortIsBusy()
{
    m_port->Open();
    SerialPort other;
    other.setPort(m_pty.portPath());
    // Only the headline is compared. The first port must keep working afterwards, so the failed
    // second open did not disturb it.
    QCOMPARE(failureOf([&other] { other.Open(); }).section(QLatin1Char('\n'), 0, 0),
             PortTexts::busy());
    QVERIFY(!other.isOpen());

    writeTo(*m_port, kFrame);
    QCOMPARE(readFromMaster(m_pty, kFrame.size()), kFrame);
}

void TestSerialPort::opensByPathBareNameOrLink_data()
{
    QTest::addColumn<NameForm>("form");
    QTest::newRow("device path") << NameForm::DevicePath;
    QTest::newRow("bare name") << NameForm::BareName;
    QTest::newRow("symlink") << NameForm::Link;
}

void TestSerialPort::opensByPathBareNameOrLink()
{
    QFETCH(NameForm, form);
    switch (form) {
    case NameForm::DevicePath:
        m_port->setPort(m_pty.slavePath());
        break;
    case NameForm::BareName:
        QVERIFY(m_pty.slavePath().startsWith(QLatin1String("/dev/")));
        // mid(5) drops the five characters of /dev/, leaving a name such as pts/3, which the port
        // resolves back under /dev.
        m_port->setPort(m_pty.slavePath().mid(5));
        break;
    case NameForm::Link:
        QCOMPARE(m_port->port(), m_dir.filePath(QStringLiteral("rs485")));
        break;
    }

    m_port->Open();
    m_port->Open(); // already open: nothing happens
    QVERIFY(m_port->isOpen());
    writeTo(*m_port, kFrame);
    QCOMPARE(readFromMaster(m_pty, kFrame.size()), kFrame);
}

void TestSerialPort::openSetsEightNoneOneAtTheChosenSpeed_data()
{
    QTest::addColumn<qint32>("baudRate");
    QTest::addColumn<speed_t>("systemSpeed");
    // Each row pairs a baud rate with the termios constant that cfgetospeed and cfgetispeed must
    // report for it.
    QTest::newRow("1200") << 1200 << speed_t(B1200);
    QTest::newRow("9600") << 9600 << speed_t(B9600);
    QTest::newRow("115200") << 115200 << speed_t(B115200);
}

void TestSerialPort::openSetsEightNoneOneAtTheChosenSpeed()
{
    QFETCH(qint32, baudRate);
    QFETCH(speed_t, systemSpeed);
    m_port->setBaudRate(baudRate);
    m_port->Open();

    // The master side reports the line settings of its slave.
    termios settings{};
    QCOMPARE(tcgetattr(m_pty.masterFd(), &settings), 0);
    QCOMPARE(cfgetospeed(&settings), systemSpeed);
    QCOMPARE(cfgetispeed(&settings), systemSpeed);
    // CS8 within the CSIZE bits means eight data bits. No parity, one stop bit, and neither
    // hardware nor software flow control complete the 8N1 settings.
    QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

void TestSerialPort::nameAndSpeedAreRefusedWhileOpen()
{
    const QString name = m_pty.portPath();
    m_port->setBaudRate(19200);
    m_port->Open();
    // Changing the name or speed while open throws and keeps the earlier values; after Close both
    // changes are accepted.
    QCOMPARE(failureOf([this] { m_port->setPort(QStringLiteral("ttyUSB0")); }),
             PortTexts::changeWhileOpen());
    QCOMPARE(failureOf([this] { m_port->setBaudRate(9600); }), PortTexts::changeWhileOpen());
    QCOMPARE(m_port->port(), name);
    QCOMPARE(m_port->baudRate(), 19200);

    m_port->Close();
    m_port->setPort(QStringLiteral("ttyUSB0"));
    m_port->setBaudRate(9600);
    QCOMPARE(m_port->port(), QStringLiteral("ttyUSB0"));
    QCOMPARE(m_port->baudRate(), 9600);
}

void TestSerialPort::closedPortRefusesPurgeAndWrite()
{
    QCOMPARE(failureOf([this] { m_port->ClearBuffer(true, false); }), PortTexts::notOpen());
    QCOMPARE(failureOf([this] { writeTo(*m_port, kFrame); }), PortTexts::notOpen());

    m_port->Open();
    QVERIFY(m_pty.write("late"));
    // Waits for the port to queue the four bytes, so the Close below has something to discard.
    QTRY_COMPARE(m_port->InBufCount(), 4);
    m_port->Close();
    m_port->Close(); // already closed: nothing happens
    // Close empties the receive queue as well as closing the device.
    QCOMPARE(m_port->InBufCount(), 0);
    QCOMPARE(failureOf([this] { m_port->ClearBuffer(false, true); }), PortTexts::notOpen());
    QCOMPARE(failureOf([this] { writeTo(*m_port, kFrame); }), PortTexts::notOpen());
}

void TestSerialPort::receivedBytesReachAnotherThreadInOrder()
{
    m_port->Open();
    QByteArray sent;
    // 2000 bytes whose values step by 7 and wrap, so a dropped, repeated or swapped piece shows in
    // the final comparison.
    for (int i = 0; i < 2000; ++i)
        sent.append(char(i * 7));

    bool allOnMainThread = true;
    int events = 0;
    connect(m_port.get(), &SerialPort::rxChar, this, [&](int count) {
        // Every rxChar must arrive on the test object's thread with a positive count, even while
        // another thread drains the queue.
        allOnMainThread = allOnMainThread && QThread::currentThread() == thread() && count > 0;
        ++events;
    });

    // Reads as the exchange worker does: what is waiting, in whatever pieces it finds.
    QByteArray received;
    std::unique_ptr<QThread> reader(QThread::create([this, &received, size = sent.size()] {
        const QDeadlineTimer deadline(20000);
        while (received.size() < size && !deadline.hasExpired()) {
            uint8_t buffer[64];
            // Asks only for what InBufCount reports, capped at the 64-byte buffer, and sleeps 1 ms
            // when nothing was taken rather than spinning.
            const int taken = m_port->Read(buffer, std::min(m_port->InBufCount(), 64));
            received.append(reinterpret_cast<const char *>(buffer), taken);
            if (taken == 0)
                QThread::msleep(1);
        }
    }));
    reader->start();
    // Sends 100-byte pieces with short waits, so reads on the other thread interleave with
    // arrivals.
    for (qsizetype offset = 0; offset < sent.size(); offset += 100) {
        QVERIFY(m_pty.write(sent.mid(offset, 100)));
        QTest::qWait(2);
    }
    // The reader stops once it has everything or at its own 20 s deadline. The 25 s wait here
    // leaves it time to finish either way.
    QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 25000);

    QCOMPARE(received, sent);
    QVERIFY(events > 0);
    QVERIFY(allOnMainThread);
}

void TestSerialPort::clearBufferDropsWaitingBytesAndTheirNotification()
{
    m_port->Open();
    QSignalSpy rxChar(m_port.get(), &SerialPort::rxChar);
    QVERIFY(m_pty.write("old"));
    const QDeadlineTimer deadline(5000);
    // Events must be processed for the port to move the three bytes into its queue.
    while (m_port->InBufCount() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    QCOMPARE(m_port->InBufCount(), 3);

    rxChar.clear();
    // Purges input, then output. Afterwards the queue is empty and no rxChar for the dropped bytes
    // may still be delivered.
    m_port->ClearBuffer(true, false);
    m_port->ClearBuffer(false, true);
    QCOMPARE(m_port->InBufCount(), 0);
    QTest::qWait(100);
    QCOMPARE(rxChar.count(), 0); // nothing waits, so nothing is announced

    QVERIFY(m_pty.write("new!"));
    QTRY_COMPARE(rxChar.count(), 1);
    // The count rxChar carries is the number of bytes waiting, here all four new ones.
    QCOMPARE(rxChar.at(0).at(0).toInt(), 4);
    uint8_t buffer[8] = {};
    QCOMPARE(m_port->Read(buffer, 8), 4);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 4), QByteArray("new!"));
}

void TestSerialPort::rxCharNeverFiresInsideWrite()
{
    m_port->Open();
    bool insideWrite = false;
    bool firedInside = false;
    // Notes whether any rxChar is delivered while insideWrite is set around a Write call.
    connect(m_port.get(), &SerialPort::rxChar, this,
            [&] { firedInside = firedInside || insideWrite; });
    QSignalSpy rxChar(m_port.get(), &SerialPort::rxChar);

    // Bytes already waiting when Write starts are picked up while it waits for its own to go out.
    for (int i = 0; i < 20; ++i) {
        QVERIFY(m_pty.write(kFrame));
        // The short sleep lets the bytes reach the slave before Write starts, so Write has
        // incoming data to pick up.
        QThread::msleep(1);
        insideWrite = true;
        writeTo(*m_port, kFrame);
        insideWrite = false;
    }
    // Reception is still announced, but only after Write has returned.
    QTRY_VERIFY(rxChar.count() > 0);
    QVERIFY(!firedInside);
}

void TestSerialPort::noiseOnAnIdleLineKeepsOnlyTheNewestBytes_data()
{
    QTest::addColumn<int>("noise");
    // kReceiveQueueBytes is the queue's limit: exactly that many fit, one more forces a drop, and
    // a megabyte far exceeds it.
    QTest::newRow("fits") << SerialPort::kReceiveQueueBytes;
    QTest::newRow("one byte over") << SerialPort::kReceiveQueueBytes + 1;
    QTest::newRow("a megabyte") << 1024 * 1024;
}

void TestSerialPort::noiseOnAnIdleLineKeepsOnlyTheNewestBytes()
{
    QFETCH(int, noise);
    m_port->Open();
    QByteArray sent(noise, Qt::Uninitialized);
    for (int i = 0; i < noise; ++i)
        sent[i] = char((i * 31) ^ (i >> 8)); // no period that a wrong cut could hide behind
    // Nobody reads while the noise arrives, as when no reply is awaited.
    int largestQueue = 0;
    connect(m_port.get(), &SerialPort::rxChar, this,
            [&](int count) { largestQueue = std::max(largestQueue, count); });
    QSignalSpy rxChar(m_port.get(), &SerialPort::rxChar);
    constexpr int kPiece = 4096;
    for (qsizetype offset = 0; offset < sent.size(); offset += kPiece) {
        QVERIFY(m_pty.write(sent.mid(offset, kPiece)));
        // Events are handled between pieces, so the port reads while the noise arrives rather than
        // all at once.
        QCoreApplication::processEvents();
    }
    // All has arrived once the line stays quiet.
    const QDeadlineTimer deadline(20000);
    // Loops until 300 ms pass with no rxChar, capped at 20 s in all.
    while (rxChar.wait(300) && !deadline.hasExpired()) {
    }
    // With one byte over the limit, for example, kept equals the limit and the first byte sent is
    // the one dropped.
    const int kept = std::min(noise, SerialPort::kReceiveQueueBytes);
    QCOMPARE(m_port->InBufCount(), kept);
    QVERIFY(largestQueue <= SerialPort::kReceiveQueueBytes);

    QByteArray received(kept, Qt::Uninitialized);
    QCOMPARE(m_port->Read(reinterpret_cast<uint8_t *>(received.data()), kept + 10), kept);
    // The kept bytes must be the newest: the tail of what was sent, in order. Read with room for
    // ten more returns only what is queued.
    QCOMPARE(received, sent.right(kept));
}

void TestSerialPort::vanishedPortIsReportedOnceAndQuietly_data()
{
    QTest::addColumn<bool>("requestsFlow");
    QTest::newRow("while requests flow") << true;
    QTest::newRow("while the line is idle") << false;
}

void TestSerialPort::vanishedPortIsReportedOnceAndQuietly()
{
    QFETCH(bool, requestsFlow);
    m_port->Open();
    QSignalSpy lost(m_port.get(), &SerialPort::portLost);
    QStringList writeFailures;
    QTimer requests;
    connect(&requests, &QTimer::timeout, this, [&] {
        const QString failure = failureOf([this] { writeTo(*m_port, kFrame); });
        if (!failure.isEmpty())
            writeFailures.append(failure);
    });
    // When requests flow, a write is tried every 5 ms and its failure text is collected instead of
    // failing the test.
    if (requestsFlow)
        requests.start(5);
    QTest::qWait(100);
    QVERIFY(writeFailures.isEmpty());

    m_pty.close();
    // Exactly one portLost with the read-failed text follows, and the port has closed itself.
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    QCOMPARE(lost.at(0).at(0).toString(), PortTexts::readFailed());
    QVERIFY(!m_port->isOpen());

    // Requests may keep coming while nobody reopens the port: no storm of errors, no second report.
    const double cpuBefore = processCpuSeconds();
    // A second of waiting after the loss must cost under 0.5 s of CPU and bring no second report,
    // whether or not writes keep coming.
    QTest::qWait(1000);
    const double cpuSpent = processCpuSeconds() - cpuBefore;
    QVERIFY2(cpuSpent < 0.5, qPrintable(QStringLiteral("%1 s of CPU").arg(cpuSpent)));
    QCOMPARE(lost.count(), 1);
    requests.stop();
    // Writes after the loss fail with notOpen, so that text appears only in the row where requests
    // were running.
    QCOMPARE(writeFailures.contains(PortTexts::notOpen()), requestsFlow);
    QCOMPARE(failureOf([this] { writeTo(*m_port, kFrame); }), PortTexts::notOpen());
    QCOMPARE(failureOf([this] { m_port->ClearBuffer(true, true); }), PortTexts::notOpen());

    // A new pseudo-terminal behind the same link opens only when the port is told to, and the loss
    // is still counted once.
    PseudoTerminal replugged;
    QVERIFY2(openUnderOwnName(replugged, m_dir), qPrintable(replugged.errorString()));
    m_port->setPort(replugged.portPath());
    m_port->Open();
    writeTo(*m_port, kFrame);
    QCOMPARE(readFromMaster(replugged, kFrame.size()), kFrame);
    QVERIFY(replugged.write("ok"));
    QTRY_COMPARE(m_port->InBufCount(), 2);
    QCOMPARE(lost.count(), 1);
}

using PortOperation = std::function<void(SerialPort &)>;
// Registers the std::function type so rows can carry the operation as test data.
Q_DECLARE_METATYPE(PortOperation)

void TestSerialPort::hungUpPurgeOrWriteIsTheLossNotAnErrorOfItsOwn_data()
{
    QTest::addColumn<PortOperation>("operation");
    QTest::newRow("purge") << PortOperation([](SerialPort &port) { port.ClearBuffer(true, true); });
    QTest::newRow("write") << PortOperation([](SerialPort &port) { writeTo(port, kFrame); });
}

// A request sent after the device hung up, before the port has noticed, must not raise an error
// box of its own beside the loss's one.
void TestSerialPort::hungUpPurgeOrWriteIsTheLossNotAnErrorOfItsOwn()
{
    QFETCH(PortOperation, operation);
    m_port->Open();
    QSignalSpy lost(m_port.get(), &SerialPort::portLost);
    m_pty.close();
    // Both attempts right after the hang-up throw PortLostError rather than an error of their own.
    for (int attempt = 0; attempt < 2; ++attempt)
        QVERIFY_THROWS_EXCEPTION(PortLostError, operation(*m_port));
    // One portLost follows with the read-failed text, and no second one comes. Once the port has
    // closed, the same operation reports notOpen.
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(lost.at(0).at(0).toString(), PortTexts::readFailed());
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(failureOf([&] { operation(*m_port); }), PortTexts::notOpen());
}

void TestSerialPort::bytesPurgedBeforeTheirReadAreNoLostPort()
{
    m_port->Open();
    QSignalSpy lost(m_port.get(), &SerialPort::portLost);
    // Noise waits on the port when a request is sent: the event loop learns of the bytes, then
    // the purge of the request, handled first, takes them before they are read.
    QVERIFY(m_pty.write("\x01\x02\x03\x04"));
    // The pause lets the bytes reach the slave, so the port has learned of them before the queued
    // purge runs.
    QThread::msleep(50);
    QMetaObject::invokeMethod(
        m_port.get(), [this] { m_port->ClearBuffer(true, true); }, Qt::QueuedConnection);
    QTest::qWait(200);
    // The purge took the bytes the read expected, yet the port stays open and reports no loss.
    QCOMPARE(lost.count(), 0);
    QVERIFY(m_port->isOpen());
    // And the reply that follows is read.
    QVERIFY(m_pty.write("ok"));
    QTRY_COMPARE(m_port->InBufCount(), 2);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
