#pragma once

#include "linetrace.h"
#include "transactionresult.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class LineSession;

// How one request of a sequence ended.
struct StepResult
{
    LineOutcome outcome = LineOutcome::Good;
    // Empty when the device did what was asked; else the operator's text of why not.
    QString failure;
    // The port failed: nothing more can go out.
    bool portFailed = false;
    // What the reply carried.
    ReplyValues values;
    // How many times the request went out.
    int tries = 1;
    // Bytes that arrived for it, a reply or not.
    int heardBytes = 0;
    // A native unit's answer to the Modbus discovery frame.
    std::optional<DiscoveryAnswer> nativeUnit;
    uint16_t foreignAddress = 0; // where a foreign reply came from

    // The device answered, though perhaps with a refusal.
    bool answered() const
    {
        return outcome == LineOutcome::Good || outcome == LineOutcome::ModbusException;
    }
    bool ok() const { return failure.isEmpty(); }
};

// Runs requests one after another on a session's exchange: each goes out once the previous
// transaction, with any request the reply interpreter added to it, has been handled.
class RequestSequence : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        std::function<void()> send; // one operation of the engine
        std::function<void(const StepResult &)> done;
    };

    explicit RequestSequence(LineSession &session, QObject *parent = nullptr);

    // Also while running, from a step's `done`: the step goes to the end of the queue.
    void add(Step step);
    // From a step's `done`: the step goes out before those queued, after any added so before it.
    void addNext(Step step);
    // A step whose reply was lost or spoiled goes out again, `tries` times in all; a refusal is
    // never tried again. 1 by default.
    void setTries(int tries) { m_tries = tries; }
    void start();
    // Drops the steps not yet sent; `finished` follows once the one on the line has ended.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void finished();

private:
    void sendNext();
    void sendCurrent();
    bool tryAgain(const StepResult &result) const;
    void onDone(const TransactionResult &result);
    void onPortLost(const QString &text);
    void complete(StepResult result);
    static QString failureText(const TransactionResult &result);

    LineSession &m_session;
    std::deque<Step> m_steps;
    Step m_current;
    bool m_running = false;
    bool m_onLine = false;
    bool m_stopping = false; // no step goes out again
    QString m_refusal;       // why the engine did not send the current step's request
    std::size_t m_insertAt = 0;
    int m_tries = 1;
    int m_try = 1;                        // of the current step
    std::optional<TListComand> m_command; // of the current step's latest transaction
};
