#pragma once

class QProcess;

// Lets `process`, not yet started, be interrupted alone: on Windows it gets a console group of
// its own, as Ctrl+Break reaches a whole group.
void makeInterruptible(QProcess &process);

// What an operator's Ctrl+C (Unix: SIGINT) or Ctrl+Break (Windows) does to the running process.
void interrupt(const QProcess &process);

// Whether the system delivers that to a process started here.
bool interruptReachesAProcess();
