#include "exchangeengine.h"

#include "exchangeview.h"
#include "modbus.h"
#include "replypass.h"
#include "serialport.h"

#include <utility>

namespace {

constexpr uint8_t kGetValCode = 0x40;

} // namespace

int ExchangeEngine::PortQueue::InBufCount() const
{
    return m_port.InBufCount();
}

int ExchangeEngine::PortQueue::Read(uint8_t *buffer, int count)
{
    return m_port.Read(buffer, count);
}

ExchangeEngine::ExchangeEngine(ExchangeData &data, SerialPort &port, ExchangeView &view,
                               QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_port(port)
    , m_view(view)
    , m_steps(data, view, [this] { armRepeatTimer(); })
    , m_queue(port)
    , m_worker(
          m_queue, data.replyBuffer,
          [this](Th1::Step step) { guarded([&] { (m_steps.*step)(); }); }, this)
{
    m_timerOut.setObjectName(QStringLiteral("Timer_Out"));
    m_timerOut.setInterval(kReplyTimeoutMs);
    m_timerRepeat.setObjectName(QStringLiteral("TimerRepeat"));
    connect(&m_timerOut, &QTimer::timeout, this, &ExchangeEngine::Timer_OutTimer);
    connect(&m_timerRepeat, &QTimer::timeout, this, &ExchangeEngine::TimerRepeatTimer);
    connect(&m_port, &SerialPort::rxChar, this, &ExchangeEngine::ComPortRxChar);
    connect(&m_port, &SerialPort::portLost, this, &ExchangeEngine::onPortLost);
    m_data.CurrentQuery.setSender(this);
    m_worker.start();
}

ExchangeEngine::~ExchangeEngine()
{
    m_data.CurrentQuery.setSender(nullptr);
    m_worker.finish();
}

void ExchangeEngine::HaltExchange()
{
    m_timerRepeat.stop();
    m_timerOut.stop();
    m_worker.park();
    m_data.readingsHalted = true;
    m_readingsCutByLoss = false;
    endDiscovery();
}

void ExchangeEngine::endDiscovery()
{
    if (m_data.isDiscovering())
        m_steps.abandonDiscovery();
}

void ExchangeEngine::operatorRequest(const std::function<void()> &action)
{
    endDiscovery();
    guarded([&] {
        if (m_prepare)
            m_prepare();
        action();
    });
}

void ExchangeEngine::shutdown()
{
    HaltExchange();
    m_data.exchangeState = ExchangeState::Idle;
    m_worker.finish();
}

void ExchangeEngine::guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        m_view.ShowError(QString::fromUtf8(error.what()));
    }
}

void ExchangeEngine::sendQuery(TQuery &query)
{
    // Commands without a Modbus form are not sent in Modbus mode.
    if (query.LengthOut < 5 || (m_data.isModbus() && !hasModbusMapping(query.FName)))
        return;
    buildRequest(query, m_data.requestBuffer, m_data.ProtocolMode);
    m_port.ClearBuffer(true, false);
    m_port.ClearBuffer(false, true);
    m_port.Write(m_data.requestBuffer.data(), query.LengthOut);
    // The deadline of a request still awaited is kept.
    if (!m_timerOut.isActive())
        m_timerOut.start();
    m_data.AwaitingReply = true;
    ++m_data.RequestCount;
}

void ExchangeEngine::ComPortRxChar()
{
    if (!m_data.AwaitingReply)
        return;
    if (m_port.InBufCount() < m_data.CurrentQuery.LengthIn) {
        m_timerOut.start(); // 370 ms from the latest byte
        return;
    }
    m_data.AwaitingReply = false;
    m_timerOut.stop();
    wakeWorker();
}

void ExchangeEngine::Timer_OutTimer()
{
    m_timerOut.stop();
    if (!m_data.AwaitingReply)
        return;
    m_data.AwaitingReply = false;
    wakeWorker();
}

void ExchangeEngine::TimerRepeatTimer()
{
    m_timerRepeat.stop();
    if (m_data.exchangeState != ExchangeState::Polling || m_data.CurrentQuery.Code != kGetValCode)
        return;
    guarded([this] {
        NextParameter(m_data);
        sendRequest(m_data.CurrentQuery, TListComand::GetVal, {m_data.CurrentParam});
    });
}

void ExchangeEngine::onPortLost()
{
    const bool readingsRunning = m_data.exchangeState == ExchangeState::LoadingDescriptions ||
                                 m_data.exchangeState == ExchangeState::Polling;
    // Nothing can be exchanged any more: stop whatever was running.
    HaltExchange();
    m_data.AwaitingReply = false;
    m_data.exchangeState = ExchangeState::Idle;
    m_readingsCutByLoss = readingsRunning;
    // Readings from a line that is gone must not stand as if they were current.
    for (int param = 1; param <= kParameterCount; ++param)
        m_view.ClearReading(param);
}

void ExchangeEngine::portReopened()
{
    if (!std::exchange(m_readingsCutByLoss, false))
        return;
    emit readingsResumable();
}

void ExchangeEngine::wakeWorker()
{
    m_worker.wake({m_data.CurrentQuery.LengthIn, m_data.isModbus()});
}

void ExchangeEngine::armRepeatTimer()
{
    if (m_data.readingsHalted)
        return;
    // An interval of 0 leaves the timer idle: polling pauses.
    const int interval = m_view.pollingInterval();
    if (interval > 0)
        m_timerRepeat.start(interval);
}
