#pragma once

#include "linescanner.h"
#include "linesession.h"

#include <QString>
#include <QStringList>

#include <array>

// What pultimo-cli was asked to do.
struct CliRequest
{
    enum class Command { Help, Version, Find, Scan, ReadAll, WriteAll, Diff, Poll, Switch };

    Command command = Command::Help;
    LineSettings line;
    ScanPlan scan;
    QString file; // read-all: the output (empty: standard output); write-all, diff: the profile
    bool withIdentity = false;
    bool withAddress = false;
    std::array<bool, 3> params{true, true, true};
    int intervalMs = 500;
    int count = 0; // 0: until interrupted
    bool failuresAsRows = false;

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
