#pragma once

#include "commissioningplan.h"
#include "commissioningreport.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The one-page summary of a run, for printing: the plan, the date, the counts and a line for each
// unit the report holds (its latest record), failures first.
QString summaryHtml(const CommissioningPlan &plan, const CommissioningReport &report,
                    const QDateTime &date);

// Written whole at report.summaryPath(); returns the error.
std::optional<QString> writeSummary(const CommissioningPlan &plan,
                                    const CommissioningReport &report, const QDateTime &date);
