#pragma once

#include "cliarguments.h"
#include "commissioningrun.h"
#include "consoleinput.h"

#include <QObject>

#include <memory>

class LineSession;

// `commission` on a terminal: a line for each unit on standard output, the operator's prompts on
// standard error, answered with Enter on standard input.
class CliCommission : public QObject
{
    Q_OBJECT

public:
    explicit CliCommission(LineSession &session, QObject *parent = nullptr);

    // Reads the plan and its profiles and opens the report: the usage error (2) or the report's
    // (5) ends it before anything is sent.
    void start(const CliRequest &request);
    // The run ends once the request on the line has; `ended` follows with this exit code.
    // False when no run is under way.
    bool stop(int code);

signals:
    void unitDone(const QString &line);
    // The exit code; `error` for standard error, or empty.
    void ended(int code, const QString &error);

private:
    std::optional<CommissioningPlan> readPlanFiles(const CliRequest &request);
    void prompt(int row, bool again);
    void answered();
    // --auto: what is looked for, said once a row.
    void announceLook(CommissioningStep step);
    void noteAlreadyDone(int serial);
    void finish();

    LineSession &m_session;
    std::unique_ptr<CommissioningRun> m_run;
    ConsoleInput m_input;
    std::optional<int> m_lastDone;
    int m_announcedRow = 0;
    int m_stoppedCode = 0;
};
