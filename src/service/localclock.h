#pragma once

#include <QDateTime>

// The local time with its offset from UTC, so that a logged row says which time it is. The
// offset comes from the system's time-zone rules, which on Linux look at /etc/localtime on every
// question; it is asked once a minute, the finest step at which a zone's offset changes.
class LocalClock
{
public:
    QDateTime now();

private:
    static constexpr qint64 kMsPerMinute = 60 * 1000;

    qint64 m_minute = -1; // of the offset below, in minutes since the epoch
    int m_offsetSeconds = 0;
};
