#pragma once

#include <QProcess>
#include <QStringList>

#include <csignal>

#include <sys/prctl.h>

// indicator-sim as a process of its own, so that its work is not counted with the benchmark's;
// it ends with the benchmark, also one that aborts. `INDICATOR_SIM` is the path of the program.
class SimulatorProcess
{
public:
    static constexpr int kStartMs = 10000;

    SimulatorProcess(const QString &link, const QStringList &options = {})
    {
        // A benchmark that ends on a fatal error runs no destructor: the simulator goes with it.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral(INDICATOR_SIM), QStringList{"--link", link} + options);
        // It prints the terminal's path once it answers.
        if (!m_process.waitForReadyRead(kStartMs))
            qFatal("indicator-sim did not start: %s", qPrintable(m_process.errorString()));
    }
    ~SimulatorProcess()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    QString pid() const { return QString::number(m_process.processId()); }

private:
    QProcess m_process;
};
