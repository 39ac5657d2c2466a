#include "isotime.h"

#include <cstdlib>

namespace {

constexpr int kLastFourDigitYear = 9999;

QString withOffsetForZ(QString text)
{
    if (text.endsWith(u'Z'))
        text.replace(text.size() - 1, 1, QStringLiteral("+00:00"));
    return text;
}

} // namespace

// Formatted by hand: Qt's general formatting took most of the time of a readings log's row, and
// a row is written on every poll. Years Qt writes otherwise go through Qt.
QString isoTime(const QDateTime &time, TimePrecision precision)
{
    const Qt::TimeSpec spec = time.timeSpec();
    const QDateTime fixed = spec == Qt::UTC || spec == Qt::OffsetFromUTC
                                ? time
                                : time.toOffsetFromUtc(time.offsetFromUtc());
    const bool withMs = precision == TimePrecision::Milliseconds;
    const QDate date = fixed.date();
    if (date.year() < 0 || date.year() > kLastFourDigitYear)
        return withOffsetForZ(fixed.toString(withMs ? Qt::ISODateWithMs : Qt::ISODate));
    const QTime clock = fixed.time();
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
    if (withMs) {
        mark('.');
        put(clock.msec(), 3);
    }
    // Whole minutes: the seconds of an offset are not written.
    const int offset = fixed.offsetFromUtc();
    mark(offset < 0 ? '-' : '+');
    put(std::abs(offset) / 3600, 2);
    mark(':');
    put(std::abs(offset) / 60 % 60, 2);
    return QString::fromLatin1(text, end - text);
}
