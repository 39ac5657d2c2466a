#pragma once

#include <QDateTime>
#include <QString>

// The readings log's format, the same for the window and the command-line program:
// one reading a line, "time,param,value,unit", time in ISO 8601 with milliseconds and offset.
namespace ReadingsCsv {

QString header();
QString row(const QDateTime &time, int param, double value, const QString &unit);

} // namespace ReadingsCsv
