#include "exchangesteps.h"

#include "exchangetexts.h"
#include "exchangeview.h"
#include "modbus.h"

#include <algorithm>

namespace {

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

// The operator's text for a Modbus exception; empty for one that is not reported.
QString exceptionText(uint8_t code, TListComand command)
{
    if (code == kExceptionIllegalAddress && command == TListComand::GetPar)
        return ExchangeTexts::noSuchParameter();
    if (code == kExceptionIllegalValue)
        return ExchangeTexts::badParameterValue();
    if (code == kExceptionWriteProtected)
        return ExchangeTexts::hardwareProtection();
    return {};
}

} // namespace

void ExchangeSteps::decmb()
{
    convertModbusReply(m_data.CurrentQuery.FName, m_data.requestBuffer, m_data.replyBuffer,
                       m_data.CurrentQuery.LengthIn);
}

void ExchangeSteps::Update()
{
    if (m_replyHandler)
        m_replyHandler->Update();
}

void ExchangeSteps::MBer()
{
    const uint8_t code = m_data.replyBuffer[2];
    QString text = exceptionText(code, m_data.CurrentQuery.FName);
    if (m_data.exchangeState == ExchangeState::Polling && text.isEmpty()) {
        // A refused reading counts as a missed one; polling goes on.
        countAndRepeat(m_data.NoReplyCount, ExchangeTexts::modbusException(code));
        return;
    }
    // A refusal of the discovery ends it as silence does: the program's protocol stays.
    if (m_data.isDiscovering() && text.isEmpty())
        text = ExchangeTexts::noReply();
    endFailedOperation();
    if (text.isEmpty())
        return;
    m_data.exchangeState = ExchangeState::Idle;
    showBoth(text);
}

void ExchangeSteps::shortReply()
{
    // Not an answer to anything: a discovery cannot wait for a better one, a reading counts as
    // missed, and a two-step write ends.
    switch (m_data.exchangeState) {
    case ExchangeState::DiscoverModbus:
        thrErrBox();
        break;
    case ExchangeState::Polling:
        countAndRepeat(m_data.NoReplyCount, ExchangeTexts::shortReply());
        break;
    case ExchangeState::NumberThenYear:
        endFailedOperation();
        break;
    default:
        break;
    }
}

void ExchangeSteps::badReply()
{
    if (m_data.exchangeState == ExchangeState::Polling) {
        RepeatQueryCRC();
        return;
    }
    // A bad discovery reply ends the discovery as a missing one does.
    endFailedOperation();
    m_status.ShowStatus(ExchangeTexts::checksumError());
    m_status.ShowError(ExchangeTexts::checksumErrorBox());
}

void ExchangeSteps::foreignReply()
{
    const QString text =
        ExchangeTexts::otherDevice(senderAddress(m_data.replyBuffer.data(), m_data.isModbus()));
    if (m_data.exchangeState == ExchangeState::Polling) {
        countAndRepeat(m_data.NoReplyCount, text);
        return;
    }
    endFailedOperation();
    showBoth(text);
}

void ExchangeSteps::noReply()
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

void ExchangeSteps::RepeatQuery()
{
    countAndRepeat(m_data.NoReplyCount, ExchangeTexts::noReply());
}

void ExchangeSteps::RepeatQueryCRC()
{
    countAndRepeat(m_data.CrcErrorCount, ExchangeTexts::checksumError());
}

void ExchangeSteps::countAndRepeat(int &counter, const QString &text)
{
    ++counter;
    m_status.ShowStatus(ExchangeTexts::counted(text, counter));
    for (int param = 1; param <= kParameterCount; ++param)
        m_readings.ClearReading(param);
    m_armRepeatTimer();
}

void ExchangeSteps::thrErrBox()
{
    endFailedOperation();
    showBoth(ExchangeTexts::noReply());
}

void ExchangeSteps::showBoth(const QString &text)
{
    m_status.ShowStatus(text);
    m_status.ShowError(text);
}

void ExchangeSteps::endUnfinishedOperation()
{
    const bool discovering = m_data.isDiscovering();
    if (discovering)
        m_data.ProtocolMode = m_data.SavedProtocol;
    // After a two-step write that failed the number may not have been written: the year must
    // never follow some later reply.
    if (discovering || m_data.exchangeState == ExchangeState::NumberThenYear)
        m_data.exchangeState = ExchangeState::Idle;
}

void ExchangeSteps::endFailedOperation()
{
    m_discoveryFailed = m_discoveryFailed || m_data.isDiscovering();
    endUnfinishedOperation();
}

void ExchangeSteps::StartDiscovery()
{
    m_data.SavedProtocol = m_data.ProtocolMode;
    sendDiscovery(kProtocolNative, ExchangeState::DiscoverNative, m_data.exchangeState);
}

void ExchangeSteps::startModbusDiscovery()
{
    sendDiscovery(kProtocolModbus, ExchangeState::DiscoverModbus, ExchangeState::Idle);
}

void ExchangeSteps::sendDiscovery(uint8_t protocol, ExchangeState next, ExchangeState onFailure)
{
    m_data.ProtocolMode = protocol;
    try {
        sendToAddress(kDiscoveryAddress, TListComand::GetTypeProt, {});
    } catch (...) {
        m_data.ProtocolMode = m_data.SavedProtocol;
        m_data.exchangeState = onFailure;
        throw;
    }
    m_data.exchangeState = next;
}

bool ExchangeSteps::SwitchDeviceProtocol()
{
    TQuery &query = m_data.CurrentQuery;
    // Set first, so that a refused switch also ends the polling, as any other command does.
    query.SetName(TListComand::SetTypeProt);
    const uint16_t address = query.Adr;
    if (address < kFirstDeviceAddress || address > kLastDeviceAddress ||
        (address > kLastModbusSlave && !m_data.isModbus()))
        return false;
    const auto low = uint8_t(address & 0xFF);
    const auto high = uint8_t(address >> 8);
    if (m_data.isModbus())
        sendToAddress(kSwitchAddress, TListComand::SetTypeProt, {low, high, 0, 0});
    else
        sendToAddress(kSwitchAddress, TListComand::SetTypeProt, {low});
    return true;
}

void ExchangeSteps::sendToAddress(uint16_t address, TListComand command,
                                  const std::vector<uint8_t> &bytes)
{
    AddressOverride override(m_data.CurrentQuery, address);
    // Data bytes that are not pushed go out as zeros, not as left-overs of an earlier frame.
    std::fill_n(m_data.requestBuffer.begin() + 3, commandRow(command).lengthOut - 5, uint8_t(0));
    sendRequest(m_data.CurrentQuery, command, bytes);
}
