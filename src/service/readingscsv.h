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

// A log that also records failed readings has a fifth field, "failure": empty on a reading's row;
// on a failure's row the reason, with value and unit empty.
QString headerWithFailures();
QString rowWithoutFailure(const QDateTime &time, int param, double value, const QString &unit);
QString failureRow(const QDateTime &time, int param, const QString &reason);

} // namespace ReadingsCsv
