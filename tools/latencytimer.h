#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <vector>

class FineTimer;

// An adapter's latency timer: what passes through is not handed over as it comes but in bursts,
// at each tick of a fixed period on the line's clock, as USB-serial chips do with the bytes they
// receive. With no period everything passes at once.
class LatencyTimer : public QObject
{
public:
    LatencyTimer(const QElapsedTimer &clock, QObject *parent);

    void setPeriodMs(int ms) { m_periodMs = ms; }
    // Runs `handOver` at the next tick, after whatever is already held; at once without a period.
    void pass(std::function<void()> handOver);
    // Drops whatever is held.
    void clear();

private:
    void release();

    const QElapsedTimer &m_clock;
    FineTimer *m_timer;
    int m_periodMs = 0;
    std::vector<std::function<void()>> m_held;
};
