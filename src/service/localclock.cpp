#include "localclock.h"

QDateTime LocalClock::now()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (const qint64 minute = ms / kMsPerMinute; minute != m_minute) {
        m_minute = minute;
        m_offsetSeconds = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
    }
    // An offset of 0 makes the time UTC, as converting a local time to its offset does.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, m_offsetSeconds);
}
