#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal on the thread that made the watcher, so that a
// command can end in order: the port closed (and its lock released), the output whole. A second
// such signal ends the process at once, as it would without the watcher. One watcher at a time.
// On Windows the console's Ctrl+C and Ctrl+Break come as SIGINT, its closing, a log-off and a
// shutdown as SIGTERM.
class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

signals:
    void interrupted(int signalNumber);

private:
    // Unix: the handler's pipe, read on the watcher's thread.
    void onSignal();
    QSocketNotifier *m_notifier = nullptr;
};
