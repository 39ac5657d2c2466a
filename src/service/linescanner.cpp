/*
 * Scans a line as steps on a RequestSequence. start queues one discovery per speed and protocol
 * pair, and each step's callback can queue more steps right after itself: a factory-number read of
 * a unit that answered, or a read of every plan address when the answer was garbled. Steps that
 * heard bytes without a usable reply are kept as retries. When the sequence ends with some kept, a
 * single-shot timer waits, then lookAgain queues them once more with longer time-outs. A nonzero
 * m_extraWaitMs marks that second look, after which the scan always ends. Each baud, protocol and
 * address is reported at most once.
 */
#include "linescanner.h"

#include "lineaddress.h"
#include "linesession.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kBitsPerByte = 10; // 8N1: start, eight data bits, stop
constexpr int kWireTimes = 3;

} // namespace

LineScanner::LineScanner(LineSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_sequence(session)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSecondLookExtraMs);
    connect(&m_settle, &QTimer::timeout, this, &LineScanner::lookAgain);
    connect(&m_sequence, &RequestSequence::finished, this, &LineScanner::sequenceFinished);
}

int LineScanner::replyTimeoutMs(TListComand command, uint8_t protocol, int baud, int marginMs)
{
    // The frame lengths in this protocol, as the request would be built.
    TQuery query;
    query.SetName(command);
    RequestBuffer buffer{};
    buildRequest(query, buffer, protocol);
    // E.g. frames of 8 and 9 bytes at 9600 bit/s: 17 × 10 × 1000 / 9600 ≈ 17.7 ms on the wire;
    // three times that is 53.1, rounded up to 54, and then the margin is added.
    const double wireMs = (query.LengthOut + query.LengthIn) * kBitsPerByte * 1000.0 / baud;
    return int(std::ceil(kWireTimes * wireMs)) + marginMs;
}

void LineScanner::start(const ScanPlan &plan)
{
    m_plan = plan;
    // When the server sets the speed, only the port's present rate is tried, whatever bauds the
    // plan lists.
    m_speedIsServers = lineAddress(m_session.port().port()).speedIsServers();
    if (m_speedIsServers)
        m_plan.bauds = {m_session.port().baudRate()};
    m_error.clear();
    m_reported.clear();
    m_retries.clear();
    m_extraWaitMs = 0;
    m_stopped = false;
    m_roundsDone = 0;
    // The total for progress; retries of the second look do not add to it.
    m_rounds = int(m_plan.bauds.size() * m_plan.protocols.size());
    for (int baud : m_plan.bauds) {
        for (uint8_t protocol : m_plan.protocols)
            m_sequence.add(discovery({baud, protocol}));
    }
    m_sequence.start();
}

void LineScanner::stop()
{
    m_stopped = true;
    // The sequence has already finished and the scan is waiting on the timer, so the scan ends
    // here; otherwise m_stopped keeps sequenceFinished from starting a second look.
    if (m_settle.isActive()) {
        m_settle.stop();
        emit finished();
        return;
    }
    m_sequence.stop();
}

void LineScanner::sequenceFinished()
{
    const bool secondLookDone = m_extraWaitMs > 0;
    if (secondLookDone || m_retries.isEmpty() || m_stopped || !m_error.isEmpty()) {
        emit finished();
        return;
    }
    // The rest of a late reply, still coming, would spoil the first answer of the second look.
    m_settle.start();
}

void LineScanner::lookAgain()
{
    m_extraWaitMs = kSecondLookExtraMs;
    // Takes the whole list and leaves it empty. A discovery is asked again as a whole; an address
    // is asked again only if no device has been reported there since.
    for (const Retry &retry : std::exchange(m_retries, {})) {
        if (retry.address == kDiscoveryAddress)
            m_sequence.add(discovery(retry.round));
        else if (!reported(retry.round, retry.address))
            m_sequence.add(factoryNumberRead(retry.round, retry.address, retry.read));
    }
    m_sequence.start();
}

void LineScanner::send(const Round &round, TListComand command, uint16_t address,
                       const std::vector<uint8_t> &bytes)
{
    m_session.setBaud(round.baud);
    ExchangeEngine &engine = m_session.engine();
    engine.setProtocolMode(round.protocol);
    // The time-out margin adds the plan's margin, the adapter latency allowance, the second look's
    // extra wait (0 in the first look) and the connection's round trip.
    const int marginMs =
        m_plan.marginMs + kLatencyAllowanceMs + m_extraWaitMs + m_session.port().roundTripMs();
    engine.setReplyTimeout(replyTimeoutMs(command, round.protocol, round.baud, marginMs));
    engine.setAddress(address);
    engine.request(command, bytes);
}

bool LineScanner::portFailed(const StepResult &result)
{
    if (!result.portFailed)
        return false;
    // Keeps the failure for error() and stops the sequence; the caller then drops the result.
    m_error = result.failure;
    m_sequence.stop();
    return true;
}

RequestSequence::Step LineScanner::discovery(const Round &round)
{
    const int dataBytes = commandRow(TListComand::GetTypeProt).lengthOut - 5;
    return {[this, round, dataBytes] {
                send(round, TListComand::GetTypeProt, kDiscoveryAddress,
                     std::vector<uint8_t>(dataBytes, 0));
            },
            [this, round](const StepResult &result) { discovered(round, result); }};
}

void LineScanner::discovered(const Round &round, const StepResult &result)
{
    if (portFailed(result))
        return;
    // Counted in the first look only, so done never exceeds the total.
    if (m_extraWaitMs == 0)
        emit progress(++m_roundsDone, m_rounds);
    if (result.outcome == LineOutcome::Good && result.ok()) {
        const int address = result.values.found->address;
        if (!reported(round, address))
            m_sequence.addNext(factoryNumberRead(round, address, Read::Found));
    } else if (result.nativeUnit) {
        // A native unit at this speed; Modbus units here would have garbled its answer.
        const Round native{round.baud, kProtocolNative};
        if (!reported(native, result.nativeUnit->address))
            m_sequence.addNext(factoryNumberRead(native, result.nativeUnit->address, Read::Found));
    } else if (result.outcome != LineOutcome::NoReply) {
        // Several devices answered at once.
        for (int address = m_plan.firstAddress; address <= m_plan.lastAddress; ++address)
            m_sequence.addNext(factoryNumberRead(round, address, Read::Sweep));
    } else if (result.heardBytes > 0) {
        retryLater(round, kDiscoveryAddress, Read::Found);
    }
}

RequestSequence::Step LineScanner::factoryNumberRead(const Round &round, int address, Read read)
{
    return {[this, round, address] { send(round, TListComand::GetYear, uint16_t(address)); },
            [this, round, address, read](const StepResult &result) {
                factoryNumberDone(round, address, read, result);
            }};
}

void LineScanner::factoryNumberDone(const Round &round, int address, Read read,
                                    const StepResult &result)
{
    if (portFailed(result))
        return;
    const bool identified = result.outcome == LineOutcome::Good && result.ok();
    FoundDevice device{round.baud, round.protocol, address, {}, {}, m_speedIsServers};
    if (identified) {
        device.serial = result.values.identity->serial;
        device.year = result.values.identity->year;
        report(device);
        return;
    }
    const bool secondLook = m_extraWaitMs > 0;
    // In the second look nothing is queued again, so a unit still unheard then falls to the rule
    // below.
    if (result.heardBytes > 0 && !secondLook) {
        retryLater(round, address, read);
        // Most likely an address asked before, whose reply came late.
        const int foreign = result.foreignAddress;
        // The reply named another address of the sweep range, so that address is asked again too.
        if (result.outcome == LineOutcome::ForeignReply && read == Read::Sweep &&
            foreign >= m_plan.firstAddress && foreign <= m_plan.lastAddress)
            retryLater(round, foreign, read);
        return;
    }
    if (read == Read::Found)
        report(device);
}

void LineScanner::retryLater(const Round &round, int address, Read read)
{
    // One retry per baud, protocol and address; the read kind of the first one queued is kept.
    const bool queued = std::any_of(m_retries.begin(), m_retries.end(), [&](const Retry &r) {
        return r.round.baud == round.baud && r.round.protocol == round.protocol &&
               r.address == address;
    });
    if (!queued)
        m_retries << Retry{round, address, read};
}

bool LineScanner::reported(const Round &round, int address) const
{
    return std::any_of(m_reported.begin(), m_reported.end(), [&](const FoundDevice &device) {
        return device.baud == round.baud && device.protocol == round.protocol &&
               device.address == address;
    });
}

void LineScanner::report(const FoundDevice &device)
{
    // A device found twice, e.g. by discovery and again in a retry, is reported once.
    if (reported({device.baud, device.protocol}, device.address))
        return;
    m_reported << device;
    emit found(device);
}
