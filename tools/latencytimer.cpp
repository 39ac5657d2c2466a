/*
 * Queues hand-over callbacks and runs them in one burst when the timer fires at the next multiple
 * of the period on the shared clock.
 */
#include "latencytimer.h"

#include "finetimer.h"

namespace {

constexpr qint64 kNsPerMs = 1'000'000;

} // namespace

LatencyTimer::LatencyTimer(const QElapsedTimer &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new FineTimer(this))
{
    connect(m_timer, &FineTimer::timeout, this, &LatencyTimer::release);
}

void LatencyTimer::pass(std::function<void()> handOver)
{
    // When something is still held, the call queues behind it even with no period, keeping the
    // order.
    if (m_periodMs <= 0 && m_held.empty()) {
        handOver();
        return;
    }
    m_held.push_back(std::move(handOver));
    if (m_timer->isActive())
        return;
    const qint64 periodNs = std::max(m_periodMs, 1) * kNsPerMs;
    const qint64 now = m_clock.nsecsElapsed();
    // Aligns the tick to the clock's grid: with 4 ms and now at 10.5 ms it fires after 1.5 ms. A
    // period of 0 with items held uses 1 ms.
    m_timer->start(std::chrono::nanoseconds(periodNs - now % periodNs));
}

void LatencyTimer::clear()
{
    m_timer->stop();
    m_held.clear();
}

void LatencyTimer::release()
{
    // A hand-over may pass more on, for the next tick.
    const auto held = std::exchange(m_held, {});
    for (const auto &handOver : held)
        handOver();
}
