#pragma once

#include <QDateTime>
#include <QString>

// The readings' CSV format, the same for the window's log and the command-line program:
// one reading a line, "time,param,value,unit", time in ISO 8601 with milliseconds and offset.
// A CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a line break.
QString csvField(const QString &text);
// The shortest text that reads back to the same reading ("12.34", not "12.3400002").
QString valueText(double value);

namespace ReadingsCsv {

QString header();
QString row(const QDateTime &time, int param, double value, const QString &unit);

// The window's log has a fifth field, "overflow": 1 when the reading was more than the four
// digits show (they showed 9999 with the point), 0 otherwise.
QString headerWithOverflow();
QString rowWithOverflow(const QDateTime &time, int param, double value, const QString &unit,
                        bool overflow);

// A log that also records failed readings has a fifth field, "failure": empty on a reading's row;
// on a failure's row the reason, with value and unit empty.
QString headerWithFailures();
QString rowWithoutFailure(const QDateTime &time, int param, double value, const QString &unit);
QString failureRow(const QDateTime &time, int param, const QString &reason);

} // namespace ReadingsCsv
