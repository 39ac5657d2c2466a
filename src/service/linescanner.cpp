#include "linescanner.h"

#include "linesession.h"

#include <cmath>

namespace {

constexpr int kBitsPerByte = 10; // 8N1: start, eight data bits, stop
constexpr int kWireTimes = 3;

} // namespace

LineScanner::LineScanner(LineSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_sequence(session)
{
    connect(&m_sequence, &RequestSequence::finished, this, &LineScanner::finished);
}

int LineScanner::replyTimeoutMs(TListComand command, uint8_t protocol, int baud, int marginMs)
{
    // The frame lengths in this protocol, as the request would be built.
    TQuery query;
    query.SetName(command);
    RequestBuffer buffer{};
    buildRequest(query, buffer, protocol);
    const double wireMs = (query.LengthOut + query.LengthIn) * kBitsPerByte * 1000.0 / baud;
    return int(std::ceil(kWireTimes * wireMs)) + marginMs;
}

void LineScanner::start(const ScanPlan &plan)
{
    m_plan = plan;
    m_error.clear();
    m_roundsDone = 0;
    m_rounds = int(plan.bauds.size() * plan.protocols.size());
    for (int baud : plan.bauds) {
        for (uint8_t protocol : plan.protocols)
            addDiscovery({baud, protocol});
    }
    m_sequence.start();
}

void LineScanner::stop()
{
    m_sequence.stop();
}

void LineScanner::send(const Round &round, TListComand command, uint16_t address,
                       const std::vector<uint8_t> &bytes)
{
    m_session.setBaud(round.baud);
    ExchangeEngine &engine = m_session.engine();
    engine.setProtocolMode(round.protocol);
    engine.setReplyTimeout(replyTimeoutMs(command, round.protocol, round.baud, m_plan.marginMs));
    engine.setAddress(address);
    engine.request(command, bytes);
}

bool LineScanner::portFailed(const StepResult &result)
{
    if (!result.portFailed)
        return false;
    m_error = result.failure;
    m_sequence.stop();
    return true;
}

void LineScanner::addDiscovery(const Round &round)
{
    const int dataBytes = commandRow(TListComand::GetTypeProt).lengthOut - 5;
    m_sequence.add({[this, round, dataBytes] {
                        send(round, TListComand::GetTypeProt, kDiscoveryAddress,
                             std::vector<uint8_t>(dataBytes, 0));
                    },
                    [this, round](const StepResult &result) {
                        if (portFailed(result))
                            return;
                        emit progress(++m_roundsDone, m_rounds);
                        if (result.outcome == LineOutcome::Good && result.ok()) {
                            addFactoryNumberRead(round, result.values.found->address, true);
                        } else if (result.outcome != LineOutcome::NoReply) {
                            // Several devices answered at once.
                            for (int address = m_plan.firstAddress; address <= m_plan.lastAddress;
                                 ++address)
                                addFactoryNumberRead(round, address, false);
                        }
                    }});
}

void LineScanner::addFactoryNumberRead(const Round &round, int address, bool alwaysReport)
{
    m_sequence.addNext(
        {[this, round, address] { send(round, TListComand::GetYear, uint16_t(address)); },
         [this, round, address, alwaysReport](const StepResult &result) {
             if (portFailed(result))
                 return;
             const bool read = result.outcome == LineOutcome::Good && result.ok();
             if (!read && !alwaysReport)
                 return;
             FoundDevice device{round.baud, round.protocol, address, {}, {}};
             if (read) {
                 device.serial = result.values.identity->serial;
                 device.year = result.values.identity->year;
             }
             emit found(device);
         }});
}
