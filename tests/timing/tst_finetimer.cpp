/*
 * Tests FineTimer's single-shot behaviour: it fires once and never before the requested delay,
 * from zero up to over a second, `stop()` cancels a pending timeout, and a restart ignores an
 * expiry the event loop never got to handle. Each test counts `timeout` with a QSignalSpy and
 * measures with a QElapsedTimer started just before `start()`.
 */
#include "finetimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace std::chrono;

class FineTimerTest : public QObject
{
    Q_OBJECT

private slots:
    void firesOnceNotBeforeItsTime_data();
    void firesOnceNotBeforeItsTime();
    void stopCancels();
    void restartAfterAnUnseenExpiryWaitsAnew();
};

void FineTimerTest::firesOnceNotBeforeItsTime_data()
{
    QTest::addColumn<int>("delayUs");
    // A delay of zero must still go through the event loop and report one timeout.
    QTest::newRow("zero fires at once") << 0;
    QTest::newRow("below a millisecond") << 300;
    QTest::newRow("milliseconds") << 25'000;
    QTest::newRow("over a second") << 1'200'000;
}

void FineTimerTest::firesOnceNotBeforeItsTime()
{
    QFETCH(int, delayUs);
    FineTimer timer;
    QSignalSpy fired(&timer, &FineTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    timer.start(microseconds(delayUs));
    QVERIFY(timer.isActive());
    QVERIFY(fired.wait(5000));
    // Converts microseconds to nanoseconds in 64 bits; 1'200'000 µs becomes 1'200'000'000 ns.
    QVERIFY(clock.nsecsElapsed() >= delayUs * 1000LL);
    QVERIFY(!timer.isActive());
    // Gives a second, wrong timeout time to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(fired.size(), 1);
}

void FineTimerTest::stopCancels()
{
    FineTimer timer;
    QSignalSpy fired(&timer, &FineTimer::timeout);
    timer.start(milliseconds(20));
    timer.stop();
    QVERIFY(!timer.isActive());
    QTest::qWait(100);
    QCOMPARE(fired.size(), 0);
}

void FineTimerTest::restartAfterAnUnseenExpiryWaitsAnew()
{
    FineTimer timer;
    QSignalSpy fired(&timer, &FineTimer::timeout);
    timer.start(microseconds(100));
    // It expires while the event loop is busy; the restart must not fire on that old expiry.
    std::this_thread::sleep_for(milliseconds(5));
    QElapsedTimer clock;
    clock.start();
    timer.start(milliseconds(60));
    QVERIFY(fired.wait(5000));
    // At least 60 ms shows the restart waited its own full delay.
    QVERIFY(clock.elapsed() >= 60);
    QTest::qWait(50);
    QCOMPARE(fired.size(), 1);
}

QTEST_GUILESS_MAIN(FineTimerTest)
#include "tst_finetimer.moc"
