#include "clicommission.h"

#include "clirunner.h"
#include "modbus.h"
#include "profilestorage.h"

#include <QTextStream>

namespace {

QString optionalNumber(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

void tell(const QString &text)
{
    QTextStream(stderr) << text << '\n';
}

} // namespace

CliCommission::CliCommission(LineSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(&m_input, &ConsoleInput::lineEntered, this, &CliCommission::answered);
    // The end of the input: no one is there to put the next unit on the line.
    connect(&m_input, &ConsoleInput::ended, this, [this] {
        // The end of the input: no one is there to put the next unit on the line.
        tell(QStringLiteral("Стандартный ввод закрыт: некому подключить следующий прибор."));
        m_run->stop();
    });
}

void CliCommission::start(const CliRequest &request)
{
    const std::optional<CommissioningPlan> plan = readPlanFiles(request);
    if (!plan)
        return;
    m_run = std::make_unique<CommissioningRun>(
        m_session, *plan, CommissioningOptions{request.scan, request.automatic, request.keepGoing});
    connect(m_run.get(), &CommissioningRun::unitWanted, this, &CliCommission::prompt);
    if (request.automatic)
        connect(m_run.get(), &CommissioningRun::stepChanged, this, &CliCommission::announceLook);
    connect(m_run.get(), &CommissioningRun::alreadyDone, this, &CliCommission::noteAlreadyDone);
    connect(m_run.get(), &CommissioningRun::unitFinished, this, [this](const UnitRecord &unit) {
        emit unitDone(QStringLiteral("row=%1 address=%2 serial=%3 result=%4")
                          .arg(unit.row)
                          .arg(unit.address)
                          .arg(optionalNumber(unit.serial), resultName(unit.result)));
        for (const QString &difference : unit.differences)
            tell(QStringLiteral("row=%1: %2").arg(unit.row).arg(difference));
    });
    // Without --keep-going a failed unit ends the run.
    connect(m_run.get(), &CommissioningRun::failed, this, [this] { stop(ExitCode::kNoAnswer); });
    connect(m_run.get(), &CommissioningRun::finished, this, &CliCommission::finish);
    if (const auto error = m_run->start(request.report)) {
        m_run.reset();
        emit ended(ExitCode::kOutputFailed, *error);
    }
}

std::optional<CommissioningPlan> CliCommission::readPlanFiles(const CliRequest &request)
{
    PlanLimits limits;
    // The address goes out in the unit's protocol: a Modbus one takes no more than a slave. A
    // look without a scan expects the line's protocol; a unit found in the other one and given
    // an address it cannot take is refused by the exchange and recorded so.
    const bool modbus = request.scanForUnits ? request.scan.protocols.contains(kProtocolModbus)
                                             : request.line.protocol == kProtocolModbus;
    if (modbus)
        limits.highestAddress = kLastModbusSlave;
    if (!request.profile.isEmpty()) {
        const ProfileParse profile = readProfileFile(request.profile);
        if (!profile.profile) {
            emit ended(ExitCode::kUsage, profile.error);
            return std::nullopt;
        }
        limits.defaultProfile = profile.profile;
        limits.defaultProfilePath = request.profile;
    }
    const PlanParse parse = readPlan(request.file, limits);
    if (!parse.plan)
        emit ended(ExitCode::kUsage, parse.error);
    return parse.plan;
}

bool CliCommission::stop(int code)
{
    if (!m_run)
        return false;
    m_stoppedCode = code;
    m_run->stop();
    return true;
}

void CliCommission::prompt(int row, bool again)
{
    const PlanRow &planRow = m_run->plan().rows.at(row - 1);
    if (again)
        tell(QStringLiteral("Прибор не найден, или на линии их несколько."));
    tell(QStringLiteral("Строка %1 (адрес %2): подключите прибор и нажмите Enter.")
             .arg(row)
             .arg(planRow.address));
    m_input.awaitLine();
}

void CliCommission::answered()
{
    m_run->unitConnected();
}

void CliCommission::announceLook(CommissioningStep step)
{
    // Looked for every second: said once for each row.
    if (step != CommissioningStep::Waiting || m_announcedRow == m_run->row())
        return;
    m_announcedRow = m_run->row();
    const ScanPlan &look = m_run->options().look;
    QStringList bauds;
    for (const int baud : look.bauds)
        bauds << QString::number(baud);
    QStringList protocols;
    for (const uint8_t protocol : look.protocols)
        protocols << protocolName(protocol);
    tell(QStringLiteral("Строка %1 (адрес %2): жду прибор, ищу каждую секунду один прибор на "
                        "линии (скорость %3 бит/с, протокол %4).")
             .arg(m_run->row())
             .arg(m_run->currentRow()->address)
             .arg(bauds.join(u", "), protocols.join(u", ")));
}

void CliCommission::noteAlreadyDone(int serial)
{
    // Looked for every second: said once for the unit still on the line.
    if (m_lastDone == serial)
        return;
    m_lastDone = serial;
    tell(QStringLiteral("Прибор с заводским номером %1 уже введён в эксплуатацию.").arg(serial));
}

void CliCommission::finish()
{
    m_input.stopAwaiting();
    tell(QStringLiteral("Сводка: %1").arg(m_run->report().summaryPath()));
    if (!m_run->error().isEmpty())
        emit ended(m_run->reportFailed() ? ExitCode::kOutputFailed : ExitCode::kNoAnswer,
                   m_run->error());
    else if (m_stoppedCode != 0 || !m_run->allOk())
        emit ended(m_stoppedCode != 0 ? m_stoppedCode : ExitCode::kNoAnswer, {});
    else
        emit ended(ExitCode::kDone, {});
}
