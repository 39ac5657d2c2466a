#pragma once

#include "exchangedata.h"
#include "exchangesteps.h"
#include "finetimer.h"
#include "linetrace.h"
#include "replypass.h"
#include "th1.h"
#include "transactionresult.h"
#include "transactionstatus.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

class ReadingsView;
class ReplyHandler;
class ReplyInterpreter;
class StatusView;
class SerialPort;
struct ExchangeViews;

// A request the engine would not put on the line, with the operator's text of why.
class RequestRefused : public std::runtime_error
{
public:
    explicit RequestRefused(const QString &text)
        : std::runtime_error(text.toStdString())
    {}
};

// One transaction at a time on the serial line: sends the current request, collects the reply,
// detects the time-out and has the worker hand the reply (or its absence) on. It owns the exchange
// data: the window, the line tools and the front ends start and stop operations through it, set
// the address and the protocol through it, and read the rest through const access.
class ExchangeEngine : public QObject, public QuerySender
{
    Q_OBJECT

public:
    static constexpr int kReplyTimeoutMs = 370;
    static constexpr int kDefaultPollIntervalMs = 300;

    // Creates the worker, parked.
    ExchangeEngine(SerialPort &port, StatusView &status, ReadingsView &readings,
                   QObject *parent = nullptr);
    ~ExchangeEngine() override;

    const ExchangeData &data() const { return m_data; }

    // Replies are judged by the reply interpreter, which shows what they carry in `views`.
    void showReplies(const ExchangeViews &views);
    // Replies are judged by `handler` instead: a stand-in in tests and benchmarks.
    void setReplyHandler(ReplyHandler *handler) { m_steps.setReplyHandler(handler); }
    ExchangeSteps &steps() { return m_steps; }
    // Every transaction, recorded once its reply (or time-out) is in, before it is handled.
    LineTrace &trace() { return m_trace; }

    // Disarms both timers and parks the worker; AwaitingReply and the state stay as they are, but
    // a discovery or a two-step write, which nothing could finish any more, ends (a discovery with
    // the protocol it started with, its reply no longer awaited).
    void HaltExchange();
    // At program end: halts, returns to Idle and ends the worker.
    void shutdown();

    // Arms the polling pause with the operator's interval; 0 leaves it idle.
    void armRepeatTimer();

    // Runs an action; an error it raises ends it and is shown in an error box.
    void guarded(const std::function<void()> &action);
    // Runs an operator's request. A discovery or a two-step write still under way ends first: its
    // reply would be taken for this request's, and a discovery's provisional protocol must not
    // outlive it. Then the preparation runs (the window takes over what the operator typed but has
    // not confirmed); an error it raises stops the request.
    void operatorRequest(const std::function<void()> &action);
    void setRequestPreparation(std::function<void()> prepare) { m_prepare = std::move(prepare); }

    // The operations the window starts. A state that waits for a reply is entered only once its
    // request is on the line: when sending raises, the state stays as it was.

    // One request; a command the device does not offer over Modbus is refused in the status line
    // while Modbus is in force, and nothing changes.
    void request(TListComand command, const std::vector<uint8_t> &bytes = {});
    // The readings cycle: the ticked parameters' descriptions first, then their readings in turn.
    void startReadings(const std::array<bool, kParameterCount> &ticked);
    void stopReadings();
    // Natively one request; over Modbus the number, then (after its good reply) the year.
    void writeFactoryNumber(int year, int serial);
    void startDiscovery() { m_steps.StartDiscovery(); }
    // Returns false, sending nothing, when the current address cannot be switched.
    bool switchDeviceProtocol() { return m_steps.SwitchDeviceProtocol(); }
    void setProtocolMode(uint8_t mode) { m_data.ProtocolMode = mode; }
    // The address the next requests go to.
    void setAddress(uint16_t address) { m_data.CurrentQuery.Adr = address; }
    // How long a reply is awaited after the request and after each byte of it; a line scan
    // shortens it to the wire time at the line's speed.
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }
    int replyTimeout() const { return m_replyTimeoutMs; }

    // Query's sending half: frames the request, purges the port, writes, arms the time-out.
    // Over Modbus, a request whose address would reach no unit or all of them is refused: the
    // status line says so and RequestRefused is raised, with nothing sent.
    void sendQuery(TQuery &query) override;

    // The lost port is open again: a readings cycle that its loss ended starts again.
    void portReopened();

signals:
    // A transaction has been handled: its record is in the trace and the views show its reply.
    void transactionHandled(const TraceRecord &record);
    // Right after: what it came to, decoded. Whoever sends the next request of a sequence waits
    // for this.
    void transactionDone(const TransactionResult &result);
    // A request was not put on the line (a command without a Modbus form); nothing changed.
    void requestRefused(const QString &why);
    // A discovery found no device (silence, a garbled or refused reply); its box has been closed.
    void discoveryFoundNothing();

private:
    // Tests of the exchange itself put it into the states they examine.
    friend struct ExchangeEngineTestAccess;

    void ComPortRxChar();
    void Timer_OutTimer();
    void TimerRepeatTimer();
    void onPortLost(const QString &text);

    void wakeWorker();
    // The readings cycle with the given parameters: their descriptions first, then the readings.
    void beginReadings(const std::array<bool, kParameterCount> &enabled);
    // Runs a step the worker hands over and records the transaction it ends.
    void runStep(const Th1::Step &step);
    // The transaction as the step finds it, before the step changes anything.
    TraceRecord observe(const Th1::Step &step) const;
    // The transaction once its step has run.
    TransactionResult resultOf(const TraceRecord &record);
    // What the reply to the request on the line is looked for with.
    WakeRequest awaitedReply() const;
    // Whether the reply is in the queue, or spoiled so that no byte more can mend it.
    bool replySettled() const;
    void endUnfinishedOperation();

    class PortQueue : public ReceiveQueue
    {
    public:
        explicit PortQueue(SerialPort &port)
            : m_port(port)
        {}
        int InBufCount() const override;
        int Read(uint8_t *buffer, int count) override;
        QByteArray peek(int count) const override;

    private:
        SerialPort &m_port;
    };

    ExchangeData m_data;
    SerialPort &m_port;
    TransactionStatus m_status;
    ReadingsView &m_readings;
    QTimer m_timerOut;
    int m_replyTimeoutMs = kReplyTimeoutMs;
    // Since the latest byte of a reply still incomplete; the time-out runs on from there.
    QElapsedTimer m_latestByte;
    FineTimer m_timerRepeat;
    QElapsedTimer m_transactionEnd; // since the reply was complete or given up
    ExchangeSteps m_steps;
    std::unique_ptr<ReplyInterpreter> m_interpreter;
    std::function<void()> m_prepare;
    LineTrace m_trace;
    TraceRecord m_sent; // the request on the line
    PortQueue m_queue;
    Th1 m_worker;
    // A readings cycle was running when the port went; an operator's halt since then clears it.
    bool m_readingsCutByLoss = false;
    // The adapter echoed the latest request that got any answer.
    bool m_lineEchoes = false;
};
