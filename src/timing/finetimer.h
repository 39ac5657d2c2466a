#pragma once

#include <QObject>

#include <chrono>

#ifdef Q_OS_LINUX
class QSocketNotifier;
#else
#include <QTimer>
#endif

// A single-shot timer that fires at its time, not up to a millisecond after it: Qt rounds every
// timer's wait up to a whole millisecond, precise timers included, which at short polling
// intervals and fast line speeds is most of the time between two transactions. On Linux it runs
// on a timerfd; elsewhere it falls back to a precise QTimer.
class FineTimer : public QObject
{
    Q_OBJECT

public:
    explicit FineTimer(QObject *parent = nullptr);
    ~FineTimer() override;

    // Fires once after `delay` (at once for zero or less); a running wait starts over.
    void start(std::chrono::nanoseconds delay);
    void stop();
    bool isActive() const { return m_active; }
    // The delay of the last start.
    std::chrono::nanoseconds interval() const { return m_interval; }

signals:
    void timeout();

private:
    void arm(std::chrono::nanoseconds delay);
    void disarm();
    void expire();

    bool m_active = false;
    std::chrono::nanoseconds m_interval{0};
#ifdef Q_OS_LINUX
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
#else
    QTimer m_timer;
#endif
};
