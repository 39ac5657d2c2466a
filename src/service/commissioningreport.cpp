/*
 * Keeps the report CSV in step with an in-memory list of unit records. open checks that both the
 * report and its summary page could be written, loads earlier runs' rows through readEarlier and
 * recordFrom, then opens the file for appending. The header is written only into a new or empty
 * file. append writes and flushes one line from rowText before adding the record to the list.
 * resumeRow and the summary then work from that list.
 */
#include "commissioningreport.h"

#include "commissioningtexts.h"
#include "csvline.h"
#include "filefacts.h"
#include "frames.h"
#include "outputfile.h"
#include "readingscsv.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The results tried when a report word is read back, so resultName must give each a different
// word.
constexpr std::array kResults = {UnitResult::Ok, UnitResult::Differs, UnitResult::NoAnswer,
                                 UnitResult::Refused, UnitResult::Interrupted};
const QString kDifferenceSeparator = QStringLiteral("; ");
// Indexes into a line's fields in the order of header(); kColumns is the count every line must
// have.
enum Column { Time, Row, Baud, Protocol, FoundAddress, Address, Serial, Year, Result, Differences };
constexpr int kColumns = Differences + 1;

QString optionalText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

std::optional<int> optionalNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString protocolWord(uint8_t protocol)
{
    return protocol == kProtocolNative ? QStringLiteral("ks") : QStringLiteral("mb");
}

QString rowText(const UnitRecord &record)
{
    const std::optional<FoundDevice> &found = record.found;
    const QStringList fields = {
        record.time.toString(Qt::ISODate),
        QString::number(record.row),
        found ? QString::number(found->baud) : QString(),
        found ? protocolWord(found->protocol) : QString(),
        found ? QString::number(found->address) : QString(),
        QString::number(record.address),
        optionalText(record.serial),
        optionalText(record.year),
        resultName(record.result),
        csvField(record.differences.join(kDifferenceSeparator)),
    };
    return fields.join(u',') + u'\n';
}

std::optional<UnitRecord> recordFrom(const QString &line)
{
    const std::optional<QStringList> fields = csvFields(line);
    // Another cell count, an unknown result word or a non-numeric row makes the line damaged; an
    // unreadable address becomes 0 instead.
    if (!fields || fields->size() != kColumns)
        return std::nullopt;
    const QStringList &f = *fields;
    const auto *result = std::find_if(kResults.begin(), kResults.end(),
                                      [&](UnitResult r) { return resultName(r) == f[Result]; });
    const std::optional<int> row = optionalNumber(f[Row]);
    if (result == kResults.end() || !row)
        return std::nullopt;
    UnitRecord record{QDateTime::fromString(f[Time], Qt::ISODate),
                      *row,
                      std::nullopt,
                      optionalNumber(f[Address]).value_or(0),
                      optionalNumber(f[Serial]),
                      optionalNumber(f[Year]),
                      *result,
                      {}};
    // The found unit is rebuilt only when the baud cell is filled; any protocol word but "ks" is
    // taken for Modbus, and members the report does not hold stay empty.
    if (!f[Baud].isEmpty()) {
        const uint8_t protocol =
            f[Protocol] == QLatin1String("ks") ? kProtocolNative : kProtocolModbus;
        record.found =
            FoundDevice{optionalNumber(f[Baud]).value_or(0), protocol,
                        optionalNumber(f[FoundAddress]).value_or(0), std::nullopt, std::nullopt};
    }
    if (!f[Differences].isEmpty())
        record.differences = f[Differences].split(kDifferenceSeparator);
    return record;
}

} // namespace

QString resultName(UnitResult result)
{
    switch (result) {
    case UnitResult::Ok:
        return QStringLiteral("ok");
    case UnitResult::Differs:
        return QStringLiteral("differs");
    case UnitResult::NoAnswer:
        return QStringLiteral("no answer");
    case UnitResult::Interrupted:
        return QStringLiteral("interrupted");
    case UnitResult::Refused:
        // Refused falls out of the switch, as would any value outside the enum, and both give
        // "refused".
        break;
    }
    return QStringLiteral("refused");
}

QString CommissioningReport::header()
{
    return QStringLiteral(
        "time,row,baud,protocol,found_address,address,serial,year,result,differences");
}

std::optional<QString> CommissioningReport::open(const QString &path)
{
    m_file.setFileName(path);
    m_records.clear();
    if (auto why = OutputFile::refusal(path))
        return CommissioningTexts::reportNotOpened().arg(path, *why);
    // The summary is written at the end: a name it cannot take is told before the run.
    if (auto why = OutputFile::refusal(summaryPath()))
        return CommissioningTexts::summaryNotWritten().arg(summaryPath(), *why);
    if (const auto error = readEarlier())
        return error;
    // A file holding only the header has no records but is not empty, so the header is not written
    // again.
    const bool fresh = m_records.isEmpty() && (!m_file.exists() || m_file.size() == 0);
    if (auto why = OutputFile::open(m_file, QIODevice::Append | QIODevice::Text))
        return CommissioningTexts::reportNotOpened().arg(path, *why);
    if (fresh && (m_file.write((header() + u'\n').toUtf8()) < 0 || !m_file.flush()))
        return CommissioningTexts::reportNotWritten().arg(path, m_file.errorString());
    return std::nullopt;
}

std::optional<QString> CommissioningReport::readEarlier()
{
    const QString path = m_file.fileName();
    const FileFacts facts = fileFacts(path);
    if (!facts.exists || facts.size == 0)
        return std::nullopt;
    // Only a report of this kind is added to: any other file is not ours to touch.
    QFile earlier(path);
    if (!facts.regular || !earlier.open(QIODevice::ReadOnly | QIODevice::Text))
        return CommissioningTexts::reportUnreadable().arg(path);
    const QStringList lines = QString::fromUtf8(earlier.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != header())
        return CommissioningTexts::reportForeign().arg(path);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const std::optional<UnitRecord> record = recordFrom(lines[i]);
        if (!record)
            return CommissioningTexts::reportDamaged().arg(path).arg(i + 1);
        m_records << *record;
    }
    return std::nullopt;
}

std::optional<QString> CommissioningReport::append(const UnitRecord &record)
{
    if (m_file.write(rowText(record).toUtf8()) < 0 || !m_file.flush())
        return CommissioningTexts::reportNotWritten().arg(path(), m_file.errorString());
    m_records << record;
    return std::nullopt;
}

int CommissioningReport::resumeRow() const
{
    const auto lastOk = std::find_if(m_records.rbegin(), m_records.rend(),
                                     [](const UnitRecord &record) { return record.ok(); });
    // Goes on after the last ok row, not at the first gap: rows 1 ok, 3 ok, 4 no answer give 4; no
    // ok row at all gives 1.
    return lastOk == m_records.rend() ? 1 : lastOk->row + 1;
}

QString CommissioningReport::summaryPath() const
{
    const QFileInfo info(path());
    // completeBaseName keeps everything before the last dot, so "a.b.csv" gives "a.b.html" in the
    // same folder.
    return QDir::cleanPath(info.dir().filePath(info.completeBaseName() + QStringLiteral(".html")));
}
