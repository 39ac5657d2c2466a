#include "finetimer.h"

#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>
#endif

using namespace std::chrono;

FineTimer::FineTimer(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        qFatal("timerfd_create failed");
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        uint64_t expirations = 0;
        // Nothing to read: the timer was re-armed or stopped after it had fired.
        if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations)
            expire();
    });
#else
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FineTimer::expire);
#endif
}

FineTimer::~FineTimer()
{
#ifdef Q_OS_LINUX
    delete m_notifier;
    ::close(m_fd);
#endif
}

void FineTimer::start(nanoseconds delay)
{
    m_interval = delay;
    m_active = true;
    arm(delay);
}

void FineTimer::stop()
{
    // A timer that fired or never started is disarmed already: no system call for it.
    if (std::exchange(m_active, false))
        disarm();
}

void FineTimer::expire()
{
    if (!std::exchange(m_active, false))
        return;
    emit timeout();
}

#ifdef Q_OS_LINUX

void FineTimer::arm(nanoseconds delay)
{
    // A zero it_value would disarm the timer instead of firing at once.
    const nanoseconds due = std::max(delay, nanoseconds(1));
    const auto wholeSeconds = duration_cast<seconds>(due);
    const itimerspec spec{{0, 0},
                          {time_t(wholeSeconds.count()), long((due - wholeSeconds).count())}};
    ::timerfd_settime(m_fd, 0, &spec, nullptr);
}

void FineTimer::disarm()
{
    const itimerspec none{};
    ::timerfd_settime(m_fd, 0, &none, nullptr);
}

#else

void FineTimer::arm(nanoseconds delay)
{
    m_timer.start(ceil<milliseconds>(std::max(delay, nanoseconds(0))));
}

void FineTimer::disarm()
{
    m_timer.stop();
}

#endif
