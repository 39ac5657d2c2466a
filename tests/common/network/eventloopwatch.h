#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest the event loop went without turning while this watch lives: the widest gap between
// the ticks of a 20 ms timer. A wait for the network that holds the loop up shows as a gap.
class EventLoopWatch
{
public:
    EventLoopWatch()
    {
        m_sinceTick.start();
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestGapMs = std::max(m_longestGapMs, m_sinceTick.restart());
        });
        m_ticks.start(20);
    }

    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QElapsedTimer m_sinceTick;
    qint64 m_longestGapMs = 0;
    QTimer m_ticks;
};
