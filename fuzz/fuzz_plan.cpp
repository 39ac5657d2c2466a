// Feeds arbitrary bytes as a commissioning plan file. A refusal of a row names the row and the
// column at fault; a plan that is read, written out again, reads back as the same plan. The same
// bytes also make a plan with the plan writer within every range the command line allows; that
// one must never be refused and must hold the units it was made for.

#include "commissioningplan.h"
#include "commissioningtexts.h"
#include "fuzzsupport.h"
#include "modbus.h"
#include "profilestorage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>

namespace {

// The one profile a plan can name: "unit.json", beside the plan.
const QString kProfileName = QStringLiteral("unit.json");

const QDir &folder()
{
    // In memory where there is such a folder: every run writes the plan.
    static const QTemporaryDir temporary(QDir(QStringLiteral("/dev/shm")).exists()
                                             ? QStringLiteral("/dev/shm/fuzz_plan-XXXXXX")
                                             : QString());
    static const QDir dir = [] {
        const QDir made(temporary.path());
        DeviceProfile profile;
        profile.brightness = 1;
        require(!writeProfileFile(made.filePath(kProfileName), profile).has_value(),
                "the profile is not written");
        return made;
    }();
    return dir;
}

QString planPath()
{
    return folder().filePath(QStringLiteral("plan.csv"));
}

PlanParse readText(const QByteArray &text)
{
    QFile file(planPath());
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(text) == text.size(),
            "the plan is not written");
    file.close();
    return readPlan(planPath(), {});
}

bool sameRows(const QList<PlanRow> &a, const QList<PlanRow> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PlanRow &x, const PlanRow &y) {
                          return x.number == y.number && x.address == y.address &&
                                 x.serial == y.serial && x.year == y.year && x.profile == y.profile;
                      });
}

QString optionalText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

// A plan's rows as a file; the profile is the only one there is.
QByteArray planText(const CommissioningPlan &plan)
{
    QString text = QStringLiteral("address,serial,year,profile\n");
    for (const PlanRow &row : plan.rows)
        text += QStringLiteral("%1,%2,%3,%4\n")
                    .arg(row.address)
                    .arg(optionalText(row.serial), optionalText(row.year),
                         row.profile ? kProfileName : QString());
    return text.toUtf8();
}

// "PATH, строка N, столбец C: …" with N one of the rows and C one of the columns; or the header
// or the lack of rows, which belong to no row.
bool namesRowAndColumn(const QString &error, const QString &path, const QByteArray &text)
{
    if (error == CommissioningTexts::planHeader().arg(path) ||
        error == CommissioningTexts::planEmpty().arg(path))
        return true;
    static const QRegularExpression fault(
        QStringLiteral("^, строка (\\d+), столбец (address|serial|year|profile): "));
    if (!error.startsWith(path))
        return false;
    const QRegularExpressionMatch match = fault.match(error.mid(path.size()));
    const int row = match.captured(1).toInt();
    return match.hasMatch() && row >= 1 && row <= text.count('\n') + 1;
}

// Bounds as the command line sets them: the address range within the line's protocol, factory
// numbers that leave room for every unit. Mostly a few hundred units at most, now and then a few
// thousand: the whole native range costs a run seconds, which on a busy machine passes for a hang.
PlanTemplate validTemplate(FuzzedDataProvider &bytes)
{
    const int highest = bytes.ConsumeBool() ? kLastModbusSlave : kLastDeviceAddress;
    PlanTemplate plan;
    plan.firstAddress = bytes.ConsumeIntegralInRange(1, highest);
    const bool wide = bytes.ConsumeIntegral<uint8_t>() == 0xFF;
    const int widest = std::min(highest, plan.firstAddress + (wide ? 5000 : 300));
    plan.lastAddress = bytes.ConsumeIntegralInRange(plan.firstAddress, widest);
    const int units = plan.lastAddress - plan.firstAddress + 1;
    if (units <= kHighestSerial + 1 && bytes.ConsumeBool())
        plan.firstSerial = bytes.ConsumeIntegralInRange(0, kHighestSerial - units + 1);
    if (bytes.ConsumeBool())
        plan.year = bytes.ConsumeIntegralInRange(kFirstYear, kLastYear);
    return plan;
}

bool holdsTemplate(const CommissioningPlan &plan, const PlanTemplate &wanted)
{
    if (plan.rows.size() != wanted.lastAddress - wanted.firstAddress + 1)
        return false;
    for (const PlanRow &row : plan.rows) {
        const int index = row.number - 1;
        const std::optional<int> serial =
            wanted.firstSerial ? std::optional(*wanted.firstSerial + index) : std::nullopt;
        if (row.address != wanted.firstAddress + index || row.serial != serial ||
            row.year != wanted.year || row.profile)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startQtApplication("fuzz_plan");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const PlanParse parse = readText(text);
    require(parse.plan.has_value() == parse.error.isEmpty(), "a refusal without a reason");
    if (parse.plan) {
        const PlanParse again = readText(planText(*parse.plan));
        if (!again.plan) // what was refused and why, for whoever reads the crash
            std::fprintf(stderr, "%s\n", qPrintable(again.error));
        require(again.plan.has_value(), "a plan written again is refused");
        require(sameRows(again.plan->rows, parse.plan->rows), "a plan written again changed");
    } else if (!namesRowAndColumn(parse.error, planPath(), text)) {
        std::fprintf(stderr, "%s\n", qPrintable(parse.error));
        require(false, "a refusal names no row and column");
    }

    FuzzedDataProvider bytes(data, size);
    const PlanTemplate wanted = validTemplate(bytes);
    const PlanParse generated = readText(planCsv(wanted).toUtf8());
    if (!generated.plan)
        std::fprintf(stderr, "%s\n", qPrintable(generated.error));
    require(generated.plan.has_value(), "a generated plan is refused");
    require(holdsTemplate(*generated.plan, wanted), "a generated plan holds other units");
    return 0;
}
