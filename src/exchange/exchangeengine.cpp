#include "exchangeengine.h"

#include "exchangetexts.h"
#include "exchangeview.h"
#include "modbus.h"
#include "serialport.h"

#include <algorithm>

namespace {

constexpr uint8_t kGetValCode = 0x40;

// Puts the previous request address back when a one-off request has been sent (or has failed).
class AddressOverride
{
public:
    AddressOverride(TQuery &query, uint16_t address)
        : m_query(query)
        , m_kept(query.Adr)
    {
        m_query.Adr = address;
    }
    ~AddressOverride() { m_query.Adr = m_kept; }

private:
    TQuery &m_query;
    uint16_t m_kept;
};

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
    , m_queue(port)
    , m_worker(
          m_queue, data.replyBuffer, [this](Th1::Step step) { guarded([&] { (this->*step)(); }); },
          this)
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
    m_timerOut.start();
    if (m_port.InBufCount() >= m_data.CurrentQuery.LengthIn) {
        m_data.AwaitingReply = false;
        m_timerOut.stop();
        wakeWorker();
    }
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
        TQuery &query = m_data.CurrentQuery;
        NextParameter(m_data);
        query.SetName(TListComand::GetVal);
        query.Push(m_data.CurrentParam);
        query.Query();
    });
}

void ExchangeEngine::onPortLost()
{
    // Nothing can be exchanged any more: stop whatever was running.
    HaltExchange();
    m_data.AwaitingReply = false;
    m_data.exchangeState = ExchangeState::Idle;
}

void ExchangeEngine::wakeWorker()
{
    m_worker.wake({m_data.CurrentQuery.LengthIn, m_data.isModbus()});
}

void ExchangeEngine::armRepeatTimer()
{
    // An interval of 0 leaves the timer idle: polling pauses.
    const int interval = m_view.pollingInterval();
    if (interval > 0)
        m_timerRepeat.start(interval);
}

void ExchangeEngine::StartDiscovery()
{
    m_data.SavedProtocol = m_data.ProtocolMode;
    m_data.exchangeState = ExchangeState::DiscoverNative;
    m_data.ProtocolMode = kProtocolNative;
    sendWithAddress(kDiscoveryAddress, TListComand::GetTypeProt);
}

void ExchangeEngine::startModbusDiscovery()
{
    m_data.exchangeState = ExchangeState::DiscoverModbus;
    m_data.ProtocolMode = kProtocolModbus;
    sendWithAddress(kDiscoveryAddress, TListComand::GetTypeProt);
}

void ExchangeEngine::sendWithAddress(uint16_t address, TListComand command)
{
    AddressOverride override(m_data.CurrentQuery, address);
    m_data.CurrentQuery.SetName(command);
    // Nothing is pushed: the data bytes of the frame go out as zeros.
    std::fill_n(m_data.requestBuffer.begin() + 3, commandRow(command).lengthOut - 5, uint8_t(0));
    m_data.CurrentQuery.Query();
}

void ExchangeEngine::decmb()
{
    convertModbusReply(m_data.CurrentQuery.FName, m_data.requestBuffer, m_data.replyBuffer,
                       m_data.CurrentQuery.LengthIn);
}

void ExchangeEngine::Update()
{
    if (m_replyHandler)
        m_replyHandler->Update();
}

void ExchangeEngine::MBer()
{
    const uint8_t code = m_data.replyBuffer[2];
    QString text;
    if (code == kExceptionIllegalAddress && m_data.CurrentQuery.FName == TListComand::GetPar)
        text = ExchangeTexts::kNoSuchParameter;
    else if (code == kExceptionIllegalValue)
        text = ExchangeTexts::kBadParameterValue;
    else if (code == kExceptionWriteProtected)
        text = ExchangeTexts::kHardwareProtection;
    else
        return;
    m_data.exchangeState = ExchangeState::Idle;
    m_view.ShowStatus(text);
    m_view.ShowError(text);
}

void ExchangeEngine::noReply()
{
    switch (m_data.exchangeState) {
    case ExchangeState::DiscoverNative:
        startModbusDiscovery();
        break;
    case ExchangeState::Polling:
        RepeatQuery();
        break;
    default:
        thrErrBox();
        break;
    }
}

void ExchangeEngine::RepeatQuery()
{
    countAndRepeat(m_data.NoReplyCount, ExchangeTexts::kNoReply);
}

void ExchangeEngine::RepeatQueryCRC()
{
    countAndRepeat(m_data.CrcErrorCount, ExchangeTexts::kChecksumError);
}

void ExchangeEngine::countAndRepeat(int &counter, const QString &text)
{
    ++counter;
    m_view.ShowStatus(ExchangeTexts::counted(text, counter));
    for (int param = 1; param <= kParameterCount; ++param)
        m_view.ClearReading(param);
    armRepeatTimer();
}

void ExchangeEngine::thrErrBox()
{
    if (m_data.exchangeState == ExchangeState::DiscoverModbus) {
        m_data.ProtocolMode = m_data.SavedProtocol;
        m_data.exchangeState = ExchangeState::Idle;
    }
    // A factory-number write whose first step went unanswered must not write the year later.
    if (m_data.exchangeState == ExchangeState::NumberThenYear)
        m_data.exchangeState = ExchangeState::Idle;
    m_view.ShowStatus(ExchangeTexts::kNoReply);
    m_view.ShowError(ExchangeTexts::kNoReply);
}
