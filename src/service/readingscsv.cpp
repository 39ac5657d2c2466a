#include "readingscsv.h"

#include <QLocale>

#include <cstdlib>

namespace {

// The time as Qt::ISODateWithMs writes it ("2026-12-17T08:30:00.125+03:00", "…Z" in UTC), for the
// times a log holds: UTC or a fixed offset, in years of four digits. Qt's general formatting took
// most of the time of a row, and a row is written on every poll; any other time goes through Qt.
QString isoTimeWithMs(const QDateTime &time)
{
    const Qt::TimeSpec spec = time.timeSpec();
    const QDate date = time.date();
    if ((spec != Qt::UTC && spec != Qt::OffsetFromUTC) || date.year() < 0 || date.year() > 9999)
        return time.toString(Qt::ISODateWithMs);
    const QTime clock = time.time();
    char text[32];
    char *end = text;
    const auto put = [&end](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            end[i] = char('0' + value % 10);
        end += digits;
    };
    const auto mark = [&end](char character) { *end++ = character; };
    put(date.year(), 4);
    mark('-');
    put(date.month(), 2);
    mark('-');
    put(date.day(), 2);
    mark('T');
    put(clock.hour(), 2);
    mark(':');
    put(clock.minute(), 2);
    mark(':');
    put(clock.second(), 2);
    mark('.');
    put(clock.msec(), 3);
    if (spec == Qt::UTC) {
        mark('Z');
    } else {
        // Whole minutes: the seconds of an offset are not written.
        const int offset = time.offsetFromUtc();
        mark(offset < 0 ? '-' : '+');
        put(std::abs(offset) / 3600, 2);
        mark(':');
        put(std::abs(offset) / 60 % 60, 2);
    }
    return QString::fromLatin1(text, end - text);
}

} // namespace

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    return u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

namespace ReadingsCsv {

QString header()
{
    return QStringLiteral("time,param,value,unit");
}

QString row(const QDateTime &time, int param, double value, const QString &unit)
{
    // A unit holding a comma or a quote is quoted, so every row keeps four fields.
    return isoTimeWithMs(time) + u',' + QString::number(param) + u',' +
           QLocale::c().toString(value, 'g', 9) + u',' + csvField(unit);
}

QString headerWithFailures()
{
    return header() + QStringLiteral(",failure");
}

QString rowWithoutFailure(const QDateTime &time, int param, double value, const QString &unit)
{
    return row(time, param, value, unit) + u',';
}

QString failureRow(const QDateTime &time, int param, const QString &reason)
{
    return isoTimeWithMs(time) + u',' + QString::number(param) + QStringLiteral(",,,") +
           csvField(reason);
}

} // namespace ReadingsCsv
