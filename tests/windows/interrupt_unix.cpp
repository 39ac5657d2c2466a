/*
 * Unix side of interrupt.h: SIGINT goes straight to the process by its pid.
 */
#include "interrupt.h"

#include <QProcess>

#include <csignal>

void makeInterruptible(QProcess &) {}

void interrupt(const QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGINT);
}

bool interruptReachesAProcess()
{
    return true;
}
