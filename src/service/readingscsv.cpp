#include "readingscsv.h"

#include "isotime.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

QString logTime(const QDateTime &time)
{
    return isoTime(time, TimePrecision::Milliseconds);
}

bool holdsAsFloat(double value)
{
    return std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max() &&
           double(float(value)) == value;
}

} // namespace

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    return u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString valueText(double value)
{
    // A device sends a reading as a float: widened, 12.34f is 12.340000152587890625, whose own
    // shortest text carries the float's noise. A value a float holds is written as that float.
    char text[32];
    const std::to_chars_result written =
        holdsAsFloat(value) ? std::to_chars(std::begin(text), std::end(text), float(value))
                            : std::to_chars(std::begin(text), std::end(text), value);
    return QString::fromLatin1(text, written.ptr - text);
}

namespace ReadingsCsv {

QString header()
{
    return QStringLiteral("time,param,value,unit");
}

QString row(const QDateTime &time, int param, double value, const QString &unit)
{
    // A unit holding a comma or a quote is quoted, so every row keeps four fields.
    return logTime(time) + u',' + QString::number(param) + u',' + valueText(value) + u',' +
           csvField(unit);
}

QString headerWithOverflow()
{
    return header() + QStringLiteral(",overflow");
}

QString rowWithOverflow(const QDateTime &time, int param, double value, const QString &unit,
                        bool overflow)
{
    return row(time, param, value, unit) + (overflow ? QStringLiteral(",1") : QStringLiteral(",0"));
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
    return logTime(time) + u',' + QString::number(param) + QStringLiteral(",,,") + csvField(reason);
}

} // namespace ReadingsCsv
