#include "exchangeengine.h"

#include "crc.h"
#include "exchangetexts.h"
#include "exchangeview.h"
#include "modbus.h"
#include "replyinterpreter.h"
#include "replypass.h"
#include "requestpayload.h"
#include "serialport.h"

#include <utility>

int ExchangeEngine::PortQueue::InBufCount() const
{
    return m_port.InBufCount();
}

int ExchangeEngine::PortQueue::Read(uint8_t *buffer, int count)
{
    return m_port.Read(buffer, count);
}

QByteArray ExchangeEngine::PortQueue::peek(int count) const
{
    return m_port.peek(count);
}

ExchangeEngine::ExchangeEngine(SerialPort &port, StatusView &status, ReadingsView &readings,
                               QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_status(status)
    , m_readings(readings)
    , m_timerRepeat(this) // a child, so that it can be found by its name
    , m_steps(m_data, m_status, readings, [this] { armRepeatTimer(); })
    , m_queue(port)
    , m_worker(
          m_queue, m_data.replyBuffer, [this](const Th1::Step &step) { runStep(step); }, this)
{
    m_timerOut.setObjectName(QStringLiteral("Timer_Out"));
    // A coarse timer may give a reply up to 5 % less than its time.
    m_timerOut.setTimerType(Qt::PreciseTimer);
    m_timerRepeat.setObjectName(QStringLiteral("TimerRepeat"));
    connect(&m_timerOut, &QTimer::timeout, this, &ExchangeEngine::Timer_OutTimer);
    connect(&m_timerRepeat, &FineTimer::timeout, this, &ExchangeEngine::TimerRepeatTimer);
    connect(&m_port, &SerialPort::rxChar, this, &ExchangeEngine::ComPortRxChar);
    connect(&m_port, &SerialPort::portLost, this, &ExchangeEngine::onPortLost);
    m_data.CurrentQuery.setSender(this);
    m_worker.start();
}

ExchangeEngine::~ExchangeEngine()
{
    m_data.CurrentQuery.setSender(nullptr);
    m_worker.finish();
    m_steps.setReplyHandler(nullptr);
}

void ExchangeEngine::showReplies(const ExchangeViews &views)
{
    // The interpreter's errors, too, go into the transaction's result.
    m_interpreter = std::make_unique<ReplyInterpreter>(
        m_data, m_steps, ExchangeViews{m_status, views.readings, views.parameters, views.protocol});
    m_steps.setReplyHandler(m_interpreter.get());
}

void ExchangeEngine::HaltExchange()
{
    m_timerRepeat.stop();
    m_timerOut.stop();
    m_worker.park();
    m_data.readingsHalted = true;
    m_readingsCutByLoss = false;
    endUnfinishedOperation();
}

void ExchangeEngine::endUnfinishedOperation()
{
    // A late reply to a discovery would be decoded under the restored protocol.
    if (m_data.isDiscovering())
        m_data.AwaitingReply = false;
    m_steps.endUnfinishedOperation();
}

void ExchangeEngine::operatorRequest(const std::function<void()> &action)
{
    endUnfinishedOperation();
    guarded([&] {
        if (m_prepare)
            m_prepare();
        action();
    });
}

void ExchangeEngine::request(TListComand command, const std::vector<uint8_t> &bytes)
{
    if (m_data.isModbus() && !hasModbusMapping(command)) {
        m_status.ShowStatus(ExchangeTexts::noModbusForm());
        emit requestRefused(ExchangeTexts::noModbusForm());
        return;
    }
    sendRequest(m_data.CurrentQuery, command, bytes);
}

void ExchangeEngine::startReadings(const std::array<bool, kParameterCount> &ticked)
{
    m_data.RequestCount = 0;
    m_data.CrcErrorCount = 0;
    m_data.NoReplyCount = 0;
    beginReadings(ticked);
}

void ExchangeEngine::beginReadings(const std::array<bool, kParameterCount> &enabled)
{
    for (int param = 1; param <= kParameterCount; ++param)
        m_readings.ClearReading(param);
    m_data.ParamEnabled = enabled;
    // From 0 the rotation stops at the first ticked parameter.
    m_data.CurrentParam = 0;
    NextParameter(m_data);
    request(TListComand::GetPar, {m_data.CurrentParam});
    m_data.exchangeState = ExchangeState::LoadingDescriptions;
    m_data.readingsHalted = false;
}

void ExchangeEngine::stopReadings()
{
    HaltExchange();
    m_data.exchangeState = ExchangeState::Idle;
}

void ExchangeEngine::writeFactoryNumber(int year, int serial)
{
    if (!m_data.isModbus()) {
        request(TListComand::SetYear, {lowByte(year), highByte(serial), lowByte(serial)});
        return;
    }
    // The reply interpreter writes the year once the number is acknowledged.
    request(TListComand::SetNumberOfProduce, RequestPayload::twoBytes(serial));
    m_data.yearAfterNumber = year;
    m_data.exchangeState = ExchangeState::NumberThenYear;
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
    } catch (const PortLostError &) {
        // The loss is told once, when the port reports it (onPortLost).
    } catch (const std::exception &error) {
        m_status.ShowError(QString::fromUtf8(error.what()));
    }
}

void ExchangeEngine::sendQuery(TQuery &query)
{
    // Commands without a Modbus form are not sent in Modbus mode.
    if (query.LengthOut < 5 || (m_data.isModbus() && !hasModbusMapping(query.FName)))
        return;
    if (m_data.isModbus() && !reachesOneModbusSlave(query.FName, query.Adr)) {
        m_status.ShowStatus(ExchangeTexts::badAddress());
        throw RequestRefused(ExchangeTexts::badAddress());
    }
    buildRequest(query, m_data.requestBuffer, m_data.ProtocolMode);
    // Both directions in one call: one system call instead of two on every request.
    m_port.ClearBuffer(true, true);
    m_port.Write(m_data.requestBuffer.data(), query.LengthOut);
    // Every request gets the full time-out, also one sent while another was awaited.
    m_timerOut.start(m_replyTimeoutMs);
    m_latestByte.invalidate();
    m_data.AwaitingReply = true;
    ++m_data.RequestCount;
    m_sent.sentUs = m_trace.nowUs();
    m_sent.command = query.FName;
    m_sent.modbus = m_data.isModbus();
    m_sent.request =
        QByteArray(reinterpret_cast<const char *>(m_data.requestBuffer.data()), query.LengthOut);
}

void ExchangeEngine::runStep(const Th1::Step &step)
{
    // Recorded before the step runs: a step may hold an error box open, and the line should
    // show the failure while the operator reads it.
    const TraceRecord record = observe(step);
    m_trace.append(record);
    if (step.run != &PassSteps::noReply)
        m_lineEchoes = step.echoed;
    m_status.takeError();
    m_data.replyValues = {};
    guarded([&] { (m_steps.*step.run)(); });
    // Taken before anyone hears of the transaction: a listener may send the next request.
    const TransactionResult result = resultOf(record);
    const bool discoveryFailed = m_steps.takeDiscoveryFailure();
    emit transactionHandled(record);
    emit transactionDone(result);
    if (discoveryFailed)
        emit discoveryFoundNothing();
}

TransactionResult ExchangeEngine::resultOf(const TraceRecord &record)
{
    TransactionResult result;
    result.command = record.command;
    result.outcome = record.outcome;
    result.exceptionCode = record.exceptionCode;
    result.foreignAddress = record.foreignAddress;
    result.failure = m_status.takeError();
    result.values = m_data.replyValues;
    result.continued = m_data.AwaitingReply;
    result.heardBytes = int(record.skipped.size() + record.reply.size()) + record.extraBytes;
    if (record.modbus && record.command == TListComand::GetTypeProt && record.failed())
        result.nativeUnit = nativeDiscoveryAnswer(
            reinterpret_cast<const uint8_t *>(record.reply.constData()), int(record.reply.size()));
    return result;
}

TraceRecord ExchangeEngine::observe(const Th1::Step &step) const
{
    TraceRecord record = m_sent;
    record.roundTripUs = m_trace.nowUs() - record.sentUs;
    const uint8_t *reply = m_data.replyBuffer.data();
    record.reply = QByteArray(reinterpret_cast<const char *>(reply), step.replyLength);
    record.skipped = step.skipped;
    if (step.run == &PassSteps::Update || step.run == &PassSteps::decmbThenUpdate) {
        const bool intact = crc(reply, uint16_t(step.replyLength)) == 0;
        record.outcome = intact ? LineOutcome::Good : LineOutcome::ChecksumError;
    } else if (step.run == &PassSteps::badReply) {
        record.outcome = LineOutcome::ChecksumError;
    } else if (step.run == &PassSteps::MBer) {
        record.outcome = LineOutcome::ModbusException;
        record.exceptionCode = reply[2];
    } else if (step.run == &PassSteps::shortReply) {
        record.outcome = LineOutcome::ShortReply;
    } else if (step.run == &PassSteps::foreignReply) {
        record.outcome = LineOutcome::ForeignReply;
        record.foreignAddress = senderAddress(reply, record.modbus);
    } else {
        record.outcome = LineOutcome::NoReply;
    }
    record.extraBytes = m_port.InBufCount();
    return record;
}

void ExchangeEngine::ComPortRxChar()
{
    if (!m_data.AwaitingReply)
        return;
    if (!replySettled()) {
        // The time-out counts from the latest byte. Noted here and looked at when the time-out
        // fires: restarting the timer for every piece of a reply costs more than the rest of
        // taking the piece.
        m_latestByte.start();
        return;
    }
    m_data.AwaitingReply = false;
    m_timerOut.stop();
    wakeWorker();
}

bool ExchangeEngine::replySettled() const
{
    // Too few bytes for any answer: nothing to look for yet.
    if (m_port.InBufCount() < kModbusExceptionLength)
        return false;
    return findReply(m_queue, awaitedReply()).settled();
}

WakeRequest ExchangeEngine::awaitedReply() const
{
    return {m_data.CurrentQuery.LengthIn,
            ReplyOrigin::of(m_data.requestBuffer, m_sent.command, m_data.isModbus()),
            m_sent.request, m_lineEchoes};
}

void ExchangeEngine::Timer_OutTimer()
{
    m_timerOut.stop();
    if (!m_data.AwaitingReply)
        return;
    if (m_latestByte.isValid()) {
        // Read the clock once: a second reading may already be past the time-out, and a
        // negative interval would leave the timer stopped for good.
        const qint64 leftMs = m_replyTimeoutMs - m_latestByte.elapsed();
        if (leftMs > 0) {
            m_timerOut.start(int(leftMs));
            return;
        }
    }
    m_data.AwaitingReply = false;
    wakeWorker();
}

void ExchangeEngine::TimerRepeatTimer()
{
    m_timerRepeat.stop();
    if (m_data.exchangeState != ExchangeState::Polling ||
        m_data.CurrentQuery.FName != TListComand::GetVal)
        return;
    guarded([this] {
        NextParameter(m_data);
        sendRequest(m_data.CurrentQuery, TListComand::GetVal, {m_data.CurrentParam});
    });
}

void ExchangeEngine::onPortLost(const QString &text)
{
    const bool readingsRunning = m_data.exchangeState == ExchangeState::LoadingDescriptions ||
                                 m_data.exchangeState == ExchangeState::Polling;
    // Nothing can be exchanged any more: stop whatever was running before the operator is told,
    // so that no timer fires against the closed port while the box is open.
    HaltExchange();
    m_data.AwaitingReply = false;
    m_data.exchangeState = ExchangeState::Idle;
    m_readingsCutByLoss = readingsRunning;
    // Readings from a line that is gone must not stand as if they were current.
    for (int param = 1; param <= kParameterCount; ++param)
        m_readings.ClearReading(param);
    m_status.showPortLost(text);
}

void ExchangeEngine::portReopened()
{
    if (!std::exchange(m_readingsCutByLoss, false))
        return;
    // The device may have been exchanged while away: its descriptions are learned anew.
    guarded([this] { beginReadings(m_data.ParamEnabled); });
}

void ExchangeEngine::wakeWorker()
{
    m_transactionEnd.start();
    m_worker.wake(awaitedReply());
}

void ExchangeEngine::armRepeatTimer()
{
    if (m_data.readingsHalted)
        return;
    // An interval of 0 leaves the timer idle: polling pauses.
    const int interval = m_readings.pollingInterval();
    if (interval <= 0)
        return;
    // The interval runs from the end of the transaction: handing the reply over and drawing it
    // take none of it.
    using namespace std::chrono;
    const nanoseconds spent{m_transactionEnd.isValid() ? m_transactionEnd.nsecsElapsed() : 0};
    m_timerRepeat.start(std::max(nanoseconds(milliseconds(interval)) - spent, nanoseconds(0)));
}
