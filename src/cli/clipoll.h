#pragma once

#include "localclock.h"
#include "transactionresult.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <map>

class LineSession;

// The readings cycle of `poll`, as the window runs it, made to end for a script: it goes on
// through failed readings, counting each, and ends on its count, when stopped, on a lost port,
// when the device refuses, or when no description could be read for ten reply time-outs.
class CliPoll : public QObject
{
    Q_OBJECT

public:
    struct Plan
    {
        std::array<bool, 3> params{true, true, true};
        int intervalMs = 500;
        int count = 0; // readings; 0: until stopped
    };

    // A failed transaction: its kind with the running count of that kind.
    struct Failure
    {
        QDateTime time;
        int param = 0;
        QString text;
    };

    // Reply time-outs without a good reply before a line still loading counts as not answering.
    static constexpr int kSilentTimeouts = 10;

    explicit CliPoll(LineSession &session, QObject *parent = nullptr);

    void start(const Plan &plan);
    // Ends the polling as done.
    void stop();

signals:
    void reading(const QDateTime &time, int param, double value, const QString &unit);
    void failed(const Failure &failure);
    // `error` is empty when the polling ended as it should (its count, or stopped).
    void ended(const QString &error);

private:
    void onTransaction(const TransactionResult &result);
    void onReading(const Reading &taken);
    // The description read went wrong: asks it again, unless the line has given no good reply
    // for too long.
    void retryDescription();
    void end(const QString &error);

    LineSession &m_session;
    Plan m_plan;
    std::array<QString, 3> m_units;
    LocalClock m_clock;
    std::map<LineOutcome, int> m_failures;
    QString m_lastFailure;
    QElapsedTimer m_sinceGoodReply;
    int m_readings = 0;
    bool m_running = false;
};
