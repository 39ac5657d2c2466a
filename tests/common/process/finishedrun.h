#pragma once

#include <QProcess>
#include <QString>

// How a program a test ran ended, and what it printed.
struct FinishedRun
{
    int exitCode = -1;
    QString out;
    QString err;
    bool finished = false;
};

// Waits a bounded time for a started `process`, kills it when it overruns, and collects its
// output.
inline FinishedRun finishedRun(QProcess &process, int boundMs = 60000)
{
    FinishedRun result;
    result.finished = process.waitForFinished(boundMs);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
