#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include <sys/resource.h>

// What the benchmarks report of a series of times.
struct Figures
{
    double medianUs = 0;
    double p99Us = 0;
};

inline Figures summarize(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double fraction) {
        return ns[std::size_t(fraction * (ns.size() - 1))] / 1e3;
    };
    return {at(0.5), at(0.99)};
}

// Runs each of `count` contenders once a round, every round starting one further along the list,
// so that a change in the machine's load falls on all of them alike.
inline void inTurns(int rounds, int count, const std::function<void(int contender)> &run)
{
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < count; ++i)
            run((round + i) % count);
    }
}

// Widgets need a platform; the benchmarks draw offscreen unless one is chosen.
inline void preferOffscreen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the event loop until `done` holds, looking every 10 ms, or until `timeoutMs` has passed.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    look.start(10);
    if (!done())
        loop.exec();
    return done();
}

inline double seconds(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// User plus system time of a process's account, in seconds.
inline double cpuSeconds(const rusage &usage)
{
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// This process's CPU time so far, in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}
