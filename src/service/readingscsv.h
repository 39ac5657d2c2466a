#pragma once

#include <QDateTime>
#include <QString>

// The readings log's format, the same for the window and the command-line program:
// one reading a line, "time,param,value,unit", time in ISO 8601 with milliseconds and offset.
// A CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a line break.
QString csvField(const QString &text);

namespace ReadingsCsv {

QString header();
QString row(const QDateTime &time, int param, double value, const QString &unit);

} // namespace ReadingsCsv
