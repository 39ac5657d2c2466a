/*
 * Reads a commissioning plan file into checked rows, and writes the common plan as CSV text.
 * readPlan checks the file before opening it, drops a byte order mark and hands the text to
 * PlanReader. PlanReader checks the header, then builds one PlanRow per non-blank line: it
 * range-checks each field, keeps addresses and factory numbers unique across rows and reads each
 * row's profile. The first fault stops the parse with the row and column named. planCsv goes the
 * other way, making a header and one line per address.
 */
#include "commissioningplan.h"

#include "commissioningtexts.h"
#include "csvline.h"
#include "filefacts.h"
#include "plaintext.h"
#include "profilestorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Compared after trimming; its comma-separated names also serve as the column names in faults, so
// their order must match the fields read in row().
const QString kHeader = QStringLiteral("address,serial,year,profile");

// A fault of one field: the column's name and why.
struct FieldFault
{
    QString column;
    QString why;
};

// Trims before converting, so " 7 " gives 7; a non-number or a value outside low..high (both ends
// included) throws a fault naming the column and the text as given.
int integerIn(const QString &text, int low, int high, const QString &column)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        throw FieldFault{column, CommissioningTexts::numberRange().arg(low).arg(high).arg(text)};
    return value;
}

std::optional<int> optionalIn(const QString &text, int low, int high, const QString &column)
{
    // A blank cell leaves the value unset; anything else must pass the same range check.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return integerIn(text, low, high, column);
}

class PlanReader
{
public:
    PlanReader(const QString &path, const PlanLimits &limits)
        : m_path(path)
        , m_folder(QFileInfo(path).absoluteDir())
        , m_limits(limits)
    {}

    PlanParse read(const QString &text)
    {
        QStringList lines = text.split(u'\n');
        for (QString &line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        if (lines.isEmpty() || lines.first().trimmed() != kHeader)
            return {std::nullopt, CommissioningTexts::planHeader().arg(m_path)};
        CommissioningPlan plan{m_path, {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            // Blank lines use no number, so numbers count units rather than file lines: with a
            // blank line between the first two units, the second is still row 2.
            const int number = int(plan.rows.size()) + 1;
            try {
                plan.rows << row(number, lines[i]);
            } catch (const FieldFault &fault) {
                return {std::nullopt,
                        CommissioningTexts::planFault().arg(m_path, QString::number(number),
                                                            fault.column, fault.why)};
            }
        }
        if (plan.rows.isEmpty())
            return {std::nullopt, CommissioningTexts::planEmpty().arg(m_path)};
        return {plan, {}};
    }

private:
    PlanRow row(int number, const QString &line)
    {
        const std::optional<QStringList> fields = csvFields(line);
        if (!fields || fields->size() != 4)
            throw FieldFault{QStringLiteral("address"),
                             CommissioningTexts::columnCount().arg(fields ? fields->size() : 0)};
        // Runs only after the count check, so each of the four fields has a column name at the
        // same index.
        refuseControlCharacters(*fields);
        PlanRow row;
        row.number = number;
        row.address =
            integerIn(fields->at(0), 1, m_limits.highestAddress, QStringLiteral("address"));
        row.serial = optionalIn(fields->at(1), 0, kHighestSerial, QStringLiteral("serial"));
        row.year = optionalIn(fields->at(2), kFirstYear, kLastYear, QStringLiteral("year"));
        // Read before the uniqueness checks, so a bad profile is reported before a duplicate
        // address or factory number on the same row.
        row.profile = profile(fields->at(3).trimmed());
        claim(m_addresses, row.address, number, QStringLiteral("address"),
              CommissioningTexts::addressTaken());
        // Only a given factory number is claimed, so any number of rows may leave it blank.
        if (row.serial)
            claim(m_serials, *row.serial, number, QStringLiteral("serial"),
                  CommissioningTexts::serialTaken());
        return row;
    }

    // Such a character would cut a cell short: "5<NUL>01" would read as 5.
    static void refuseControlCharacters(const QStringList &fields)
    {
        const QStringList columns = kHeader.split(u',');
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (PlainText::holdsControlCharacter(fields[i]))
                throw FieldFault{columns[i], PlainText::controlCharacterFault()};
        }
    }

    // Two units must not end with the same address or factory number.
    static void claim(QHash<int, int> &taken, int value, int number, const QString &column,
                      const QString &text)
    {
        if (taken.contains(value))
            throw FieldFault{column, text.arg(value).arg(taken.value(value))};
        taken.insert(value, number);
    }

    std::optional<DeviceProfile> profile(const QString &name) const
    {
        // A row naming no profile takes the default, or none when no default was given; the
        // default is still checked by usable, under its own path.
        if (name.isEmpty()) {
            if (!m_limits.defaultProfile)
                return std::nullopt;
            return usable(*m_limits.defaultProfile, m_limits.defaultProfilePath);
        }
        const ProfileParse parse =
            readProfileFile(QDir::cleanPath(m_folder.absoluteFilePath(name)));
        if (!parse.profile)
            throw FieldFault{QStringLiteral("profile"), parse.error};
        return usable(*parse.profile, name);
    }

    // What the run writes of a profile: the row decides the identity and the address.
    static DeviceProfile usable(const DeviceProfile &profile, const QString &name)
    {
        // A profile that sets either speed is refused, named as the row wrote it.
        if (profile.speeds[0] || profile.speeds[1])
            throw FieldFault{QStringLiteral("profile"),
                             CommissioningTexts::profileSpeeds().arg(name)};
        return scoped(profile, {});
    }

    QString m_path;
    QDir m_folder;
    PlanLimits m_limits;
    QHash<int, int> m_addresses; // value: the row that has it
    QHash<int, int> m_serials;
};

} // namespace

PlanParse readPlan(const QString &path, const PlanLimits &limits)
{
    // Looked at first: a device or a pipe given by mistake must neither block nor fill the memory.
    const FileFacts facts = fileFacts(path);
    if (!facts.regular || facts.size > kMaxProfileBytes)
        return {std::nullopt, CommissioningTexts::planNotAFile().arg(path).arg(kMaxProfileBytes)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, CommissioningTexts::planUnreadable().arg(path, file.errorString())};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return PlanReader(path, limits).read(text);
}

QString planCsv(const PlanTemplate &plan)
{
    QString csv = kHeader + u'\n';
    // Both ends included, the factory number rising with the address and the profile cell left
    // empty: first 2, last 4, firstSerial 100 and no year give "2,100,,", "3,101,,", "4,102,,".
    // With first above last only the header is written.
    for (int address = plan.firstAddress; address <= plan.lastAddress; ++address) {
        const int index = address - plan.firstAddress;
        csv += QStringLiteral("%1,%2,%3,\n")
                   .arg(address)
                   .arg(plan.firstSerial ? QString::number(*plan.firstSerial + index) : QString())
                   .arg(plan.year ? QString::number(*plan.year) : QString());
    }
    return csv;
}
