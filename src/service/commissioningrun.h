#pragma once

#include "commissioningplan.h"
#include "commissioningreport.h"
#include "unitcommissioning.h"
#include "unitwait.h"

#include <QObject>

class LineSession;

struct CommissioningOptions
{
    // Where units are looked for: the discovery at the line's speed and protocol, or a scan.
    ScanPlan look;
    // Look for the next unit every second, instead of when the operator says it is there.
    bool automatic = true;
    // After a failed unit, go on with the next row instead of asking the operator.
    bool keepGoing = false;
};

// Commissions the units of a plan one after another, each recorded in the report as it ends; the
// summary page is written at the end. A report that already holds units is gone on with after
// its last `ok` row.
class CommissioningRun : public QObject
{
    Q_OBJECT

public:
    CommissioningRun(LineSession &session, const CommissioningPlan &plan,
                     const CommissioningOptions &options, QObject *parent = nullptr);

    // Opens the report and waits for the first unit; the error when the report cannot be used.
    std::optional<QString> start(const QString &reportPath);
    // Not automatic: the operator says the next unit is on the line.
    void unitConnected();
    // After `failed`: the same row again, or the next.
    void retry();
    void skip();
    // Ends the run once the request on the line has; the unit under way is recorded as
    // interrupted.
    void stop();

    const CommissioningPlan &plan() const { return m_plan; }
    const CommissioningOptions &options() const { return m_options; }
    const CommissioningReport &report() const { return m_report; }
    // The row under way; past the last once all are done.
    int row() const { return m_row; }
    // Nothing once all are done.
    const PlanRow *currentRow() const;
    // The rows of the plan whose latest record is `ok`.
    int rowsOk() const;
    bool allOk() const { return rowsOk() == m_plan.rows.size(); }
    // Why the run ended early (the port, the report); empty otherwise.
    QString error() const { return m_error; }
    // The error is the report's or the summary's, not the line's.
    bool reportFailed() const { return m_reportFailed; }

signals:
    void stepChanged(CommissioningStep step);
    // Not automatic: the operator is to put the unit of the row on the line. `again`: a look
    // found none, more than one, or one already done.
    void unitWanted(int row, bool again);
    void alreadyDone(int serial);
    void unitFinished(const UnitRecord &record);
    // Not keepGoing: the unit failed and the run waits for retry(), skip() (the unit is set aside:
    // not taken again) or stop().
    void failed(const UnitRecord &record);
    // The summary is written, or error() says why not.
    void finished();

private:
    void waitForUnit(bool again = false);
    void look(bool repeat);
    void unitArrived(const FoundDevice &unit);
    // Into the report, and told; false when the report failed and the run has ended.
    bool keep(const UnitRecord &record);
    void recordUnit(const UnitRecord &record);
    // The unit cut short by stop(): recorded as it stands, and the run ends.
    void recordInterrupted(const UnitRecord &record);
    void nextRow();
    // The unit that failed is not taken for another row: it stays on the line until the operator
    // has taken it off.
    void setAside();
    void end(const QString &error = {}, bool reportFailed = false);
    QSet<int> doneSerials() const;

    // What is on the line: stop() must end that first.
    enum class Busy { Nothing, Looking, Commissioning };

    CommissioningPlan m_plan;
    CommissioningOptions m_options;
    CommissioningReport m_report;
    UnitWait m_wait;
    UnitCommissioning m_unit;
    Busy m_busy = Busy::Nothing;
    std::optional<FoundDevice> m_lastUnit; // as found, before it was changed
    QSet<int> m_setAside;                  // the factory numbers of failed units passed over
    int m_row = 1;
    QString m_error;
    bool m_reportFailed = false;
    bool m_ended = false;
};
