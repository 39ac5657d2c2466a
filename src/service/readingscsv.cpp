#include "readingscsv.h"

#include <QLocale>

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
    return QStringLiteral("%1,%2,%3,%4")
        .arg(time.toString(Qt::ISODateWithMs))
        .arg(param)
        .arg(QLocale::c().toString(value, 'g', 9))
        .arg(csvField(unit));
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
    return QStringLiteral("%1,%2,,,%3")
        .arg(time.toString(Qt::ISODateWithMs))
        .arg(param)
        .arg(csvField(reason));
}

} // namespace ReadingsCsv
