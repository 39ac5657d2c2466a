#pragma once

#include "linescanner.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class UnitResult { Ok, Differs, NoAnswer, Refused, Interrupted };

// "ok", "differs", "no answer", "refused", "interrupted": the report's words, the same in every
// language.
QString resultName(UnitResult result);

// What became of one unit.
struct UnitRecord
{
    QDateTime time;
    int row = 0;
    std::optional<FoundDevice> found; // nothing when no unit came
    int address = 0;                  // the one the plan gives
    std::optional<int> serial;
    std::optional<int> year;
    UnitResult result = UnitResult::Ok;
    QStringList differences; // "key: wanted / found", refusals with their reason

    bool ok() const { return result == UnitResult::Ok; }
};

// The report of a commissioning run: CSV, one row a unit, each written and flushed as the unit
// ends. An existing report is never overwritten: a run goes on after its last `ok` row.
class CommissioningReport
{
public:
    static QString header();

    // Reads what earlier runs recorded and opens the file for appending. Returns the error.
    std::optional<QString> open(const QString &path);
    std::optional<QString> append(const UnitRecord &record);

    // Every unit recorded, earlier runs' first.
    const QList<UnitRecord> &records() const { return m_records; }
    // The plan row to begin with.
    int resumeRow() const;
    QString path() const { return m_file.fileName(); }
    // The summary page beside the report: the same name, ending in .html.
    QString summaryPath() const;

private:
    std::optional<QString> readEarlier();

    QFile m_file;
    QList<UnitRecord> m_records;
};
