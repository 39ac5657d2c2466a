/*
 * Produces the client's Telnet bytes for a serial server. opening offers COM-PORT and binary, and
 * answer replies to the server's DO, DONT, WILL and WONT through agree, which sends each change of
 * state once per side and option. The first time the server accepts COM-PORT, the line settings go
 * out. A later acknowledgement of the speed moves progress to Ready, and a refusal of COM-PORT
 * moves it to Refused. purge is static and does not depend on any of this state.
 */
#include "comportnegotiation.h"

namespace {

// Client commands of the COM-PORT option; the server answers each with its code plus 100.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kServerReply = 100;

constexpr uint8_t kEightBits = 8;
constexpr uint8_t kNoParity = 1;
constexpr uint8_t kOneStopBit = 1;
constexpr uint8_t kNoFlowControl = 1;
constexpr uint8_t kDtrOn = 8;
constexpr uint8_t kDtrOff = 9;
constexpr uint8_t kRtsOn = 11;
constexpr uint8_t kRtsOff = 12;
constexpr uint8_t kPurgeReceive = 1;
constexpr uint8_t kPurgeTransmit = 2;
constexpr uint8_t kPurgeBoth = 3;

void append(std::vector<uint8_t> &to, const std::vector<uint8_t> &bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> negotiation(uint8_t verb, uint8_t option)
{
    // A negotiation is three bytes: IAC, the verb, the option.
    return {Telnet::kIac, verb, option};
}

std::vector<uint8_t> comPortCommand(uint8_t command, const std::vector<uint8_t> &value)
{
    // Only the value goes through Telnet::escaped. The framing bytes IAC SB and IAC SE around it
    // must stay as they are.
    std::vector<uint8_t> frame{Telnet::kIac, Telnet::kSb, Telnet::kComPortOption, command};
    append(frame, Telnet::escaped(value.data(), value.size()));
    append(frame, {Telnet::kIac, Telnet::kSe});
    return frame;
}

} // namespace

ComPortNegotiation::ComPortNegotiation(uint32_t baudRate, bool modemLinesOn)
    : m_baudRate(baudRate)
    , m_modemLinesOn(modemLinesOn)
{}

std::vector<uint8_t> ComPortNegotiation::opening()
{
    // agree records each of these offers, so the server's DO or WILL confirming them gets no
    // second answer.
    std::vector<uint8_t> bytes = agree(kOurs, Telnet::kComPortOption, true);
    append(bytes, agree(kOurs, Telnet::kBinary, true));
    append(bytes, agree(kTheirs, Telnet::kBinary, true));
    return bytes;
}

std::vector<uint8_t> ComPortNegotiation::answer(const TelnetEvent &event)
{
    // Subnegotiations for any option other than COM-PORT are ignored.
    if (event.kind != TelnetEvent::Kind::Subnegotiation)
        return answerNegotiation(event);
    if (event.option == Telnet::kComPortOption)
        takeComPortReply(event.payload);
    return {};
}

std::vector<uint8_t> ComPortNegotiation::purge(bool input, bool output)
{
    if (!input && !output)
        return {};
    // Input alone gives kPurgeReceive, output alone gives kPurgeTransmit, and both give
    // kPurgeBoth.
    const uint8_t what = input && output ? kPurgeBoth : input ? kPurgeReceive : kPurgeTransmit;
    return comPortCommand(kPurgeData, {what});
}

std::vector<uint8_t> ComPortNegotiation::answerNegotiation(const TelnetEvent &event)
{
    // DO and DONT concern our side, WILL and WONT theirs. A request is accepted only when wanted,
    // and a DONT or WONT always disables.
    const bool request =
        event.kind == TelnetEvent::Kind::Do || event.kind == TelnetEvent::Kind::Will;
    const Side side = event.kind == TelnetEvent::Kind::Do || event.kind == TelnetEvent::Kind::Dont
                          ? kOurs
                          : kTheirs;
    const bool enable = request && wanted(side, event.option);
    std::vector<uint8_t> bytes = agree(side, event.option, enable);
    // When the server sends DO COM-PORT after our opening, agree adds nothing because WILL was
    // already announced, and the settings are appended this one time. DONT COM-PORT marks the
    // server as refusing.
    if (side == kOurs && event.option == Telnet::kComPortOption) {
        if (!enable) {
            m_progress = Progress::Refused;
        } else if (!m_settingsSent) {
            m_settingsSent = true;
            append(bytes, lineSettings());
        }
    }
    return bytes;
}

// The first byte of the payload is the server's command. Ready is reached only from Negotiating,
// so Refused is never undone here.
void ComPortNegotiation::takeComPortReply(const std::vector<uint8_t> &payload)
{
    // A speed acknowledged before ours went out is not ours: the line may run at another one.
    if (m_settingsSent && !payload.empty() && payload.front() == kServerReply + kSetBaudRate &&
        m_progress == Progress::Negotiating)
        m_progress = Progress::Ready;
}

std::vector<uint8_t> ComPortNegotiation::lineSettings() const
{
    // The speed goes as four bytes, most significant first: 9600 becomes 00 00 25 80.
    const std::vector<uint8_t> baud{uint8_t(m_baudRate >> 24), uint8_t(m_baudRate >> 16),
                                    uint8_t(m_baudRate >> 8), uint8_t(m_baudRate)};
    std::vector<uint8_t> bytes = comPortCommand(kSetBaudRate, baud);
    append(bytes, comPortCommand(kSetDataSize, {kEightBits}));
    append(bytes, comPortCommand(kSetParity, {kNoParity}));
    append(bytes, comPortCommand(kSetStopSize, {kOneStopBit}));
    append(bytes, comPortCommand(kSetControl, {kNoFlowControl}));
    // Servers without modem lines may leave these unanswered; the line works without them.
    append(bytes, comPortCommand(kSetControl, {m_modemLinesOn ? kDtrOn : kDtrOff}));
    append(bytes, comPortCommand(kSetControl, {m_modemLinesOn ? kRtsOn : kRtsOff}));
    return bytes;
}

bool ComPortNegotiation::wanted(Side side, uint8_t option) const
{
    // Binary both ways keeps every byte of a frame as it is; go-ahead suppressed is the server's
    // plain full-duplex mode.
    if (side == kOurs)
        return option == Telnet::kBinary || option == Telnet::kComPortOption;
    // Any other option the server offers is declined with DONT, once.
    return option == Telnet::kBinary || option == Telnet::kSuppressGoAhead;
}

std::vector<uint8_t> ComPortNegotiation::agree(Side side, uint8_t option, bool enable)
{
    // -1 means never announced, so even a first refusal goes out. After that, only a change
    // between 0 and 1 is sent.
    int8_t &announced = m_announced[side][option];
    if (announced == int8_t(enable))
        return {};
    announced = int8_t(enable);
    const uint8_t verb = side == kOurs ? (enable ? Telnet::kWill : Telnet::kWont)
                                       : (enable ? Telnet::kDo : Telnet::kDont);
    return negotiation(verb, option);
}
