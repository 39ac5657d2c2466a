#pragma once

#include "exchangedata.h"
#include "exchangesteps.h"
#include "replypass.h"
#include "th1.h"

#include <QObject>
#include <QTimer>

#include <functional>

class ExchangeView;
class ReplyHandler;
class SerialPort;

// One transaction at a time on the serial line: sends the current request, collects the reply,
// detects the time-out and has the worker hand the reply (or its absence) on.
class ExchangeEngine : public QObject, public QuerySender
{
    Q_OBJECT

public:
    static constexpr int kReplyTimeoutMs = 370;
    static constexpr int kDefaultPollIntervalMs = 300;

    // Creates the worker, parked. `data.CurrentQuery` is sent through this engine from now on.
    ExchangeEngine(ExchangeData &data, SerialPort &port, ExchangeView &view,
                   QObject *parent = nullptr);
    ~ExchangeEngine() override;

    void setReplyHandler(ReplyHandler *handler) { m_steps.setReplyHandler(handler); }
    ExchangeSteps &steps() { return m_steps; }

    // Disarms both timers and parks the worker; AwaitingReply and the state stay as they are, but
    // a discovery, which nothing could finish any more, ends with the protocol it started with.
    void HaltExchange();
    // At program end: halts, returns to Idle and ends the worker.
    void shutdown();

    // Arms the polling pause with the operator's interval; 0 leaves it idle.
    void armRepeatTimer();

    // Runs an action; an error it raises ends it and is shown in an error box.
    void guarded(const std::function<void()> &action);
    // Runs an operator's request. A discovery still under way ends first: its reply would be taken
    // for this request's, and its provisional protocol must not outlive it. Then the preparation
    // runs (the window takes over what the operator typed but has not confirmed); an error it
    // raises stops the request.
    void operatorRequest(const std::function<void()> &action);
    void setRequestPreparation(std::function<void()> prepare) { m_prepare = std::move(prepare); }

    // Query's sending half: frames the request, purges the port, writes, arms the time-out.
    void sendQuery(TQuery &query) override;

    // The lost port is open again: a readings cycle that its loss ended is asked to start again.
    void portReopened();

signals:
    // The readings cycle that the loss of the port ended may start again, with the same parameters.
    void readingsResumable();

private:
    void ComPortRxChar();
    void Timer_OutTimer();
    void TimerRepeatTimer();
    void onPortLost();

    void wakeWorker();
    void endDiscovery();

    class PortQueue : public ReceiveQueue
    {
    public:
        explicit PortQueue(SerialPort &port)
            : m_port(port)
        {}
        int InBufCount() const override;
        int Read(uint8_t *buffer, int count) override;

    private:
        SerialPort &m_port;
    };

    ExchangeData &m_data;
    SerialPort &m_port;
    ExchangeView &m_view;
    QTimer m_timerOut;
    QTimer m_timerRepeat;
    ExchangeSteps m_steps;
    std::function<void()> m_prepare;
    PortQueue m_queue;
    Th1 m_worker;
    // A readings cycle was running when the port went; an operator's halt since then clears it.
    bool m_readingsCutByLoss = false;
};
