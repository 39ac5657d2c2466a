#pragma once

#include "cliarguments.h"
#include "linescanner.h"
#include "linesession.h"
#include "profileexchange.h"
#include "requestsequence.h"

#include <QObject>
#include <QTextStream>

#include <memory>

// The command-line program's exit codes.
namespace ExitCode {
inline constexpr int kDone = 0;
inline constexpr int kDifferences = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNoAnswer = 3; // the device did not answer, or refused
inline constexpr int kPortFailed = 4;
} // namespace ExitCode

// Runs one command of pultimo-cli on its line and ends the event loop with its exit code.
class CliRunner : public QObject
{
    Q_OBJECT

public:
    explicit CliRunner(const CliRequest &request, QObject *parent = nullptr);
    ~CliRunner() override;

    // Opens the port and starts the command; the event loop then carries it to its end.
    void start();

private:
    void find();
    void switchProtocol();
    void poll();
    void scan();
    void readAll();
    void compareOrWrite(bool writing);

    void runOne(RequestSequence::Step step);
    void finishProfileCompare();
    // Writes the error in the window's words, with the port's name, and ends.
    void fail(const QString &text, int code);
    void finish(int code);

    CliRequest m_request;
    LineSession m_session;
    DeviceProfile m_wanted; // write-all, diff: what the profile file asks for
    QTextStream m_out;
    std::unique_ptr<RequestSequence> m_sequence;
    std::unique_ptr<ProfileExchange> m_profiles;
    std::unique_ptr<LineScanner> m_scanner;
    std::array<QString, 3> m_units;
    int m_readings = 0;
    int m_failuresInRow = 0;
    int m_found = 0;
    bool m_finished = false;
};
