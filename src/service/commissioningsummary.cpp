/*
 * Builds the printable HTML summary of a run from the plan and the report's records, and writes it
 * beside the report. summaryHtml reduces the records to the latest per plan row with latestByRow.
 * It then adds the facts paragraph with its counts and a table of one line per unit. Every text
 * from files or records passes through toHtmlEscaped. writeSummary turns a failed write into a
 * message naming the summary path.
 */
#include "commissioningsummary.h"

#include "commissioningtexts.h"
#include "frames.h"
#include "outputfile.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace {

namespace Texts = CommissioningTexts;

// Small type and no colour that would be lost on a black-and-white printer.
const QString kStyle =
    QStringLiteral("@page { size: A4; margin: 15mm; }\n"
                   "body { font: 10pt sans-serif; }\n"
                   "h1 { font-size: 14pt; margin: 0 0 4pt; }\n"
                   "p { margin: 2pt 0; }\n"
                   "table { border-collapse: collapse; width: 100%; margin-top: 8pt; }\n"
                   "th, td { border: 1px solid #444; padding: 1pt 4pt; text-align: left; }\n"
                   "tr { page-break-inside: avoid; }\n"
                   "tr.failed td { font-weight: bold; }\n");

QString cell(const QString &text, const char *tag = "td")
{
    // Escapes the text, so a difference holding "<" shows as written.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), text.toHtmlEscaped());
}

QString optionalText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

QString foundText(const std::optional<FoundDevice> &found)
{
    if (!found)
        return {};
    // Protocol word, speed and address, such as "ks 9600 5", with the protocol words the report
    // uses.
    return QStringLiteral("%1 %2 %3")
        .arg(found->protocol == kProtocolNative ? QStringLiteral("ks") : QStringLiteral("mb"))
        .arg(found->baud)
        .arg(found->address);
}

QString unitLine(const UnitRecord &record)
{
    const QStringList cells = {
        record.time.toString(QStringLiteral("HH:mm:ss")),
        QString::number(record.row),
        foundText(record.found),
        QString::number(record.address),
        optionalText(record.serial),
        optionalText(record.year),
        resultName(record.result),
        record.differences.join(QStringLiteral("; ")),
    };
    // Failed units get the class the style sets in bold, so they stand out on a black-and-white
    // page.
    QString line = record.ok() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"failed\">");
    for (const QString &text : cells)
        line += cell(text);
    return line + QStringLiteral("</tr>\n");
}

// The latest record of each plan row, failures first, each group in plan order.
QList<UnitRecord> latestByRow(const QList<UnitRecord> &records)
{
    QMap<int, UnitRecord> latest;
    // Keyed by row number, so rows come out in ascending order, and a later record of a row
    // replaces the earlier one.
    for (const UnitRecord &record : records)
        latest.insert(record.row, record);
    QList<UnitRecord> units = latest.values();
    // A stable partition keeps the ascending row order within the failed and the ok group.
    std::stable_partition(units.begin(), units.end(),
                          [](const UnitRecord &record) { return !record.ok(); });
    return units;
}

// The plan, the report, the date and the counts.
QString facts(const CommissioningPlan &plan, const QString &reportPath, const QDateTime &date,
              const QList<UnitRecord> &units)
{
    const std::pair<QString, QString> named[] = {
        {Texts::summaryPlan(), QFileInfo(plan.path).fileName()},
        {Texts::summaryReport(), QFileInfo(reportPath).fileName()},
        {Texts::summaryDate(), date.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
    };
    QString html;
    for (const auto &[name, value] : named)
        html += QStringLiteral("<p>%1: %2</p>\n").arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    const auto ok = std::count_if(units.begin(), units.end(),
                                  [](const UnitRecord &record) { return record.ok(); });
    // A report may hold rows of a longer plan run before.
    const auto notDone = std::max<qsizetype>(plan.rows.size() - units.size(), 0);
    const QString counts =
        Texts::summaryCounts().arg(plan.rows.size()).arg(ok).arg(units.size() - ok).arg(notDone);
    return html + QStringLiteral("<p>%1</p>\n").arg(counts.toHtmlEscaped());
}

QString unitTable(const QList<UnitRecord> &units)
{
    QString html = QStringLiteral("<table>\n<tr>");
    // The headings must stay in the order of the cells unitLine writes.
    for (const QString &name : {Texts::columnTime(), Texts::columnRow(), Texts::columnFound(),
                                Texts::columnAddress(), Texts::columnSerial(), Texts::columnYear(),
                                Texts::columnResult(), Texts::columnDifferences()})
        html += cell(name, "th");
    html += QStringLiteral("</tr>\n");
    for (const UnitRecord &record : units)
        html += unitLine(record);
    return html + QStringLiteral("</table>\n");
}

} // namespace

QString summaryHtml(const CommissioningPlan &plan, const CommissioningReport &report,
                    const QDateTime &date)
{
    const QList<UnitRecord> units = latestByRow(report.records());
    const QString title = Texts::summaryTitle().toHtmlEscaped();
    // The escaped title fills both the page title and the heading.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                          "<title>%1</title>\n<style>\n%2</style></head><body>\n<h1>%1</h1>\n")
               .arg(title, kStyle) +
           facts(plan, report.path(), date, units) + unitTable(units) +
           QStringLiteral("</body></html>\n");
}

std::optional<QString> writeSummary(const CommissioningPlan &plan,
                                    const CommissioningReport &report, const QDateTime &date)
{
    const QString path = report.summaryPath();
    // The whole page is built in memory before OutputFile::write is called.
    if (auto why = OutputFile::write(path, summaryHtml(plan, report, date).toUtf8()))
        return Texts::summaryNotWritten().arg(path, *why);
    return std::nullopt;
}
