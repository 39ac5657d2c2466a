/*
 * Exercises PortWatcher, which follows a SerialPort after it emits portLost and reopens it when a
 * device comes back under the same name. Each test starts in init with a pseudo-terminal linked as
 * rs485 in a temporary directory and a port opened on that link. loseThePort closes the
 * pseudo-terminal and waits for the loss; plugBackIn makes a fresh pseudo-terminal behind the same
 * link. The tests check the stillAway and portBack signals, low CPU use while waiting, and that
 * choosing another port ends the wait for good.
 */
#include "porttexts.h"
#include "portwatcher.h"
#include "pseudoterminal.h"
#include "serialport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/resource.h>

namespace {

// Sums this process's user and system CPU time, turning each timeval into seconds, so a test can
// measure how busy the process stays over a wait.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Generous: a look comes about once a second, the machine is shared.
constexpr int kBackWithinMs = 5000;

} // namespace

// A port whose pseudo-terminal goes away and comes back under the same link, as an adapter pulled
// out and plugged in again under its stable name.
class TestPortWatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lostPortIsReopenedWhenItComesBack();
    void waitEndsWhenTheOperatorChoosesAnotherPort_data();
    void waitEndsWhenTheOperatorChoosesAnotherPort();

private:
    void loseThePort();
    bool plugBackIn();

    QTemporaryDir m_dir;
    std::unique_ptr<PseudoTerminal> m_pty;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<PortWatcher> m_watcher;
};

void TestPortWatcher::init()
{
    QVERIFY(plugBackIn());
    m_port = std::make_unique<SerialPort>();
    m_watcher = std::make_unique<PortWatcher>(*m_port);
    m_port->setPort(m_pty->portPath());
    m_port->Open();
}

void TestPortWatcher::cleanup()
{
    // The watcher holds the port by reference, so it is destroyed first. The port then goes before
    // the pseudo-terminal it reads from.
    m_watcher.reset();
    m_port.reset();
    m_pty.reset();
}

bool TestPortWatcher::plugBackIn()
{
    m_pty = std::make_unique<PseudoTerminal>();
    // Assigning a new PseudoTerminal destroys the old one. The link is made at the same path, so
    // the port sees the same name come back.
    return m_pty->open() && m_pty->link(m_dir.filePath(QStringLiteral("rs485")));
}

void TestPortWatcher::loseThePort()
{
    QSignalSpy lost(m_port.get(), &SerialPort::portLost);
    // Closing the pseudo-terminal is the unplug: the port must notice it, close itself and leave
    // the watcher waiting.
    m_pty->close();
    QVERIFY(lost.wait(kBackWithinMs));
    QVERIFY(!m_port->isOpen());
    QVERIFY(m_watcher->isWaiting());
}

void TestPortWatcher::lostPortIsReopenedWhenItComesBack()
{
    const QString name = m_port->port();
    QSignalSpy away(m_watcher.get(), &PortWatcher::stillAway);
    QSignalSpy back(m_watcher.get(), &PortWatcher::portBack);
    loseThePort();

    // While it is away the watcher looks about once a second and does next to nothing else.
    const double cpuBefore = processCpuSeconds();
    // Three seconds at about one look per second allows two to five stillAway signals with timing
    // slack. Under 0.3 s of CPU in that time is the bound for near-idle waiting.
    QTest::qWait(3000);
    const double cpuSpent = processCpuSeconds() - cpuBefore;
    qInfo("CPU while the port is away: %.1f ms in 3 s", cpuSpent * 1000);
    QVERIFY2(cpuSpent < 0.3, qPrintable(QStringLiteral("%1 s of CPU").arg(cpuSpent)));
    QVERIFY2(away.count() >= 2 && away.count() <= 5, qPrintable(QString::number(away.count())));
    QCOMPARE(away.last().at(0).toString(), PortTexts::awaitingPort().arg(name));
    QCOMPARE(back.count(), 0);

    QVERIFY(plugBackIn());
    QVERIFY(back.wait(kBackWithinMs));
    QCOMPARE(back.at(0).at(0).toString(), PortTexts::portBack().arg(name));
    QVERIFY(m_port->isOpen());
    QVERIFY(!m_watcher->isWaiting());
    // Bytes written on the new pseudo-terminal reach the reopened port, which shows it reads from
    // the new device.
    QVERIFY(m_pty->write("ok"));
    QTRY_COMPARE(m_port->InBufCount(), 2);

    // Lost a second time, found a second time.
    loseThePort();
    QVERIFY(plugBackIn());
    QVERIFY(back.wait(kBackWithinMs));
    // The spy still holds the first portBack, so the second reconnect brings the count to two.
    QCOMPARE(back.count(), 2);
}

void TestPortWatcher::waitEndsWhenTheOperatorChoosesAnotherPort_data()
{
    QTest::addColumn<bool>("opensIt");
    QTest::newRow("another port, opened") << true;
    QTest::newRow("another port that fails") << false;
}

void TestPortWatcher::waitEndsWhenTheOperatorChoosesAnotherPort()
{
    QFETCH(bool, opensIt);
    loseThePort();
    PseudoTerminal other;
    QVERIFY(other.open() && other.link(m_dir.filePath(QStringLiteral("other"))));
    // In the failing row the new name points nowhere and Open is never called. The watcher must
    // still stop waiting once the name has changed.
    m_port->setPort(opensIt ? other.portPath() : m_dir.filePath(QStringLiteral("missing")));
    if (opensIt)
        m_port->Open();
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isWaiting(), kBackWithinMs);

    // The lost one comes back, but the operator's choice stands.
    QSignalSpy back(m_watcher.get(), &PortWatcher::portBack);
    QVERIFY(plugBackIn());
    // 2.5 s covers more than two looks, enough for the watcher to have reopened the returning link
    // had it still been waiting.
    QTest::qWait(2500);
    QCOMPARE(back.count(), 0);
    QCOMPARE(m_port->isOpen(), opensIt);
    QVERIFY(m_port->port() != m_pty->portPath());
}

QTEST_GUILESS_MAIN(TestPortWatcher)
#include "tst_portwatcher.moc"
