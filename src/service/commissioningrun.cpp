/*
 * Drives a run as a chain of signal handlers: waitForUnit starts a look through UnitWait, and
 * unitArrived hands the found unit and current plan row to UnitCommissioning. recordUnit or
 * recordInterrupted then record the result through keep and move on. m_row names the next plan
 * row, and m_busy tracks what is on the line so retry, skip, unitConnected and stop act only when
 * idle. end runs once, writes the summary and emits finished.
 */
#include "commissioningrun.h"

#include "commissioningsummary.h"

#include <algorithm>

CommissioningRun::CommissioningRun(LineSession &session, const CommissioningPlan &plan,
                                   const CommissioningOptions &options, QObject *parent)
    : QObject(parent)
    , m_plan(plan)
    , m_options(options)
    , m_wait(session, options.look)
    , m_unit(session)
{
    connect(&m_wait, &UnitWait::arrived, this, &CommissioningRun::unitArrived);
    connect(&m_wait, &UnitWait::alreadyDone, this, &CommissioningRun::alreadyDone);
    // A look that found nothing usable waits again, the again flag telling the operator why.
    connect(&m_wait, &UnitWait::nothingNew, this, [this] {
        m_busy = Busy::Nothing;
        waitForUnit(true);
    });
    connect(&m_wait, &UnitWait::stopped, this, [this] { end(m_wait.error()); });
    connect(&m_unit, &UnitCommissioning::stepChanged, this, &CommissioningRun::stepChanged);
    connect(&m_unit, &UnitCommissioning::finished, this, &CommissioningRun::recordUnit);
    connect(&m_unit, &UnitCommissioning::stopped, this, &CommissioningRun::recordInterrupted);
}

std::optional<QString> CommissioningRun::start(const QString &reportPath)
{
    if (const auto error = m_report.open(reportPath))
        return error;
    m_row = m_report.resumeRow();
    if (currentRow()) {
        waitForUnit();
    } else {
        // Every row is done already: `finished` still comes after start() has returned.
        QMetaObject::invokeMethod(
            this, [this] { end(); }, Qt::QueuedConnection);
    }
    return std::nullopt;
}

const PlanRow *CommissioningRun::currentRow() const
{
    const auto row = std::find_if(m_plan.rows.begin(), m_plan.rows.end(),
                                  [this](const PlanRow &r) { return r.number >= m_row; });
    return row == m_plan.rows.end() ? nullptr : &*row;
}

void CommissioningRun::waitForUnit(bool again)
{
    emit stepChanged(CommissioningStep::Waiting);
    if (m_options.automatic) {
        look(true);
    } else {
        emit unitWanted(m_row, again);
    }
}

void CommissioningRun::unitConnected()
{
    if (m_busy == Busy::Nothing && !m_ended)
        look(false);
}

void CommissioningRun::look(bool repeat)
{
    m_busy = Busy::Looking;
    // Factory numbers already ok in the report, or set aside, go to the wait so the same unit is
    // not taken for another row.
    m_wait.setDone(doneSerials());
    m_wait.start(repeat);
}

void CommissioningRun::unitArrived(const FoundDevice &unit)
{
    m_busy = Busy::Commissioning;
    m_unit.start(*currentRow(), unit);
}

bool CommissioningRun::keep(const UnitRecord &record)
{
    // Cleared so that retry and skip are accepted after failed.
    m_busy = Busy::Nothing;
    if (const auto error = m_report.append(record)) {
        end(*error, true);
        return false;
    }
    emit unitFinished(record);
    return true;
}

void CommissioningRun::recordUnit(const UnitRecord &record)
{
    if (!keep(record))
        return;
    // Kept so setAside, now or after a later skip, knows which factory number to pass over.
    m_lastUnit = record.found;
    if (record.ok()) {
        nextRow();
    } else if (m_options.keepGoing) {
        setAside();
        nextRow();
    } else {
        emit failed(record);
    }
}

void CommissioningRun::recordInterrupted(const UnitRecord &record)
{
    if (keep(record))
        end();
}

void CommissioningRun::retry()
{
    if (m_busy == Busy::Nothing && !m_ended)
        waitForUnit();
}

void CommissioningRun::skip()
{
    if (m_busy == Busy::Nothing && !m_ended) {
        setAside();
        nextRow();
    }
}

void CommissioningRun::setAside()
{
    if (m_lastUnit && m_lastUnit->serial)
        m_setAside.insert(*m_lastUnit->serial);
}

void CommissioningRun::nextRow()
{
    // Needs a current row; the next is found by number, so gaps in the numbering are passed over.
    m_row = currentRow()->number + 1;
    if (currentRow())
        waitForUnit();
    else
        end();
}

void CommissioningRun::stop()
{
    // Whatever is on the line is stopped first, and its own stopped signal then leads to end; only
    // when idle does the run end at once.
    switch (m_busy) {
    case Busy::Looking:
        m_wait.stop();
        break;
    case Busy::Commissioning:
        m_unit.stop();
        break;
    case Busy::Nothing:
        end();
        break;
    }
}

void CommissioningRun::end(const QString &error, bool reportFailed)
{
    if (m_ended)
        return;
    m_ended = true;
    m_busy = Busy::Nothing;
    m_error = error;
    m_reportFailed = reportFailed;
    const auto summaryError = writeSummary(m_plan, m_report, QDateTime::currentDateTime());
    // A summary failure is told only when nothing ended the run earlier, and then counts as a
    // report failure.
    if (summaryError && m_error.isEmpty()) {
        m_error = *summaryError;
        m_reportFailed = true;
    }
    emit finished();
}

int CommissioningRun::rowsOk() const
{
    QHash<int, bool> latest;
    for (const UnitRecord &record : m_report.records())
        latest.insert(record.row, record.ok());
    return int(std::count_if(m_plan.rows.begin(), m_plan.rows.end(),
                             [&](const PlanRow &row) { return latest.value(row.number, false); }));
}

QSet<int> CommissioningRun::doneSerials() const
{
    QSet<int> serials = m_setAside;
    for (const UnitRecord &record : m_report.records()) {
        if (record.ok() && record.serial)
            serials.insert(*record.serial);
    }
    return serials;
}
