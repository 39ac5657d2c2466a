#include "readingscsv.h"

#include <QLocale>

namespace ReadingsCsv {

QString header()
{
    return QStringLiteral("time,param,value,unit");
}

QString row(const QDateTime &time, int param, double value, const QString &unit)
{
    // A unit holding a comma or a quote is quoted, so every row keeps four fields.
    QString field = unit;
    if (field.contains(u',') || field.contains(u'"'))
        field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return QStringLiteral("%1,%2,%3,%4")
        .arg(time.toString(Qt::ISODateWithMs))
        .arg(param)
        .arg(QLocale::c().toString(value, 'g', 9))
        .arg(field);
}

} // namespace ReadingsCsv
