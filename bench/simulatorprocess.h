#pragma once

#include <QProcess>
#include <QStringList>

// indicator-sim as a process of its own, so that its work is not counted with the benchmark's;
// it ends with the benchmark. `INDICATOR_SIM` is the path of the program.
class SimulatorProcess
{
public:
    static constexpr int kStartMs = 10000;

    SimulatorProcess(const QString &link, const QStringList &options = {})
    {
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
