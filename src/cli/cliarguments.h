#pragma once

#include "commissioningplan.h"
#include "linescanner.h"
#include "linesession.h"

#include <QString>
#include <QStringList>

#include <array>

// What pultimo-cli was asked to do.
struct CliRequest
{
    enum class Command {
        Help,
        Version,
        Find,
        Scan,
        ReadAll,
        WriteAll,
        Diff,
        Poll,
        Switch,
        Commission,
        Plan
    };

    Command command = Command::Help;
    LineSettings line;
    ScanPlan scan;
    // read-all, plan: the output (empty: standard output); write-all, diff: the profile;
    // commission: the plan
    QString file;
    bool verbose = false; // every transaction on standard error
    bool partial = false; // read-all: a profile short of settings is written too
    bool withIdentity = false;
    bool withAddress = false;
    std::array<bool, 3> params{true, true, true};
    int intervalMs = 500;
    int count = 0; // 0: until interrupted
    bool failuresAsRows = false;
    // commission
    QString report;
    QString profile; // for the plan's rows that name none
    bool automatic = false;
    bool scanForUnits = false; // over `scan`'s speeds and protocols, not the line's own
    bool keepGoing = false;
    // plan
    PlanTemplate plan;

    bool operator==(const CliRequest &) const = default;
};

struct CliParse
{
    CliRequest request;
    QString error; // a usage error when not empty
};

// `arguments` with the program first; `defaults` the line as setup.cfg has it.
CliParse parseCliArguments(const QStringList &arguments, const LineSettings &defaults,
                           int defaultIntervalMs);
QString cliHelp();
// "ks" or "mb", as the options and the output name a protocol.
QString protocolName(uint8_t protocol);
