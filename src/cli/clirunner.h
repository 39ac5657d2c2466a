#pragma once

#include "cliarguments.h"
#include "clicommission.h"
#include "clipoll.h"
#include "linescanner.h"
#include "linesession.h"
#include "profileexchange.h"
#include "requestsequence.h"

#include <QFile>
#include <QObject>
#include <QTextStream>

#include <memory>

// The command-line program's exit codes.
namespace ExitCode {
inline constexpr int kDone = 0;
inline constexpr int kDifferences = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNoAnswer = 3; // the device did not answer, or refused, or the port was lost
inline constexpr int kPortFailed = 4;
inline constexpr int kOutputFailed = 5; // the output file or standard output could not be written
// A command other than poll and write-all ended by a signal: 128 + its number, as a shell has it.
inline constexpr int kSignalBase = 128;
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
    // SIGINT or SIGTERM: poll ends as done, write-all reports what it did not write, commission
    // records what it has done; any other command ends at once.
    void interrupt(int signalNumber);

private:
    // read-all and plan with -o FILE: the output is a file, not standard output.
    bool writesFile() const;
    bool loadProfile();
    void find();
    void switchProtocol();
    void poll();
    void scan();
    void readAll();
    void compareOrWrite(bool writing);
    void commission();
    // Needs no line.
    void writePlan();

    void runOne(RequestSequence::Step step);
    void finishProfileCompare();
    void finishReadAll();
    // To the output file or standard output; false (the command has failed) when it cannot be.
    bool writeProfile(const DeviceProfile &device);
    // Writes and flushes standard output; false (the command has failed) when it cannot.
    bool print(const QString &text);
    // The error on standard error as it is, and the end.
    void fail(const QString &text, int code);
    // The same, preceded by the port's name: an error of the line.
    void failOnLine(const QString &text, int code);
    void finish(int code);

    CliRequest m_request;
    LineSession m_session;
    DeviceProfile m_wanted; // write-all, diff: what the profile file asks for
    QFile m_stdout;
    QTextStream m_out;
    std::unique_ptr<RequestSequence> m_sequence;
    std::unique_ptr<ProfileExchange> m_profiles;
    std::unique_ptr<LineScanner> m_scanner;
    std::unique_ptr<CliPoll> m_poll;
    std::unique_ptr<CliCommission> m_commission;
    int m_found = 0;
    bool m_interrupted = false;
    bool m_finished = false;
};
