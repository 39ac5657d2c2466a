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
    // Ends the run once the request on the line has; the unit under way is not recorded.
    void stop();

    const CommissioningPlan &plan() const { return m_plan; }
    const CommissioningReport &report() const { return m_report; }
    // The row under way; past the last once all are done.
    int row() const { return m_row; }
    // Every row of the plan has an `ok` record as its latest.
    bool allOk() const;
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
    // Not keepGoing: the unit failed and the run waits for retry(), skip() or stop().
    void failed(const UnitRecord &record);
    // The summary is written, or error() says why not.
    void finished();

private:
    const PlanRow *currentRow() const;
    void waitForUnit(bool again = false);
    void look(bool repeat);
    void unitArrived(const FoundDevice &unit);
    void recordUnit(const UnitRecord &record);
    void nextRow();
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
    int m_row = 1;
    QString m_error;
    bool m_reportFailed = false;
    bool m_ended = false;
};
