#pragma once

#include <QDateTime>
#include <QString>

// How every file the tool writes gives a time: ISO 8601 with the offset from UTC of the time's own
// zone ("2026-12-17T22:12:13+01:00"), so that a reader knows which time it is. A time at offset 0
// is written "+00:00" as well: "Z" would read as a clock kept in UTC rather than a local one.
enum class TimePrecision { Seconds, Milliseconds };

QString isoTime(const QDateTime &time, TimePrecision precision = TimePrecision::Seconds);
