/*
 * Runs a byte-at-a-time state machine over a Telnet stream, keeping its state in the filter
 * between feed calls so a command cut between pieces resumes where it stopped. Data bytes go
 * straight to the output; IAC leads to the command state, where a negotiation verb waits for its
 * option byte and SB gathers a payload until IAC and the byte after it. Escaping for the opposite
 * direction is a separate, stateless function.
 */
#include "telnetfilter.h"

namespace {

// Callers pass only bytes isNegotiation accepts, so the default is reached for 0xFE alone.
TelnetEvent::Kind negotiationKind(uint8_t verb)
{
    switch (verb) {
    case Telnet::kWill:
        return TelnetEvent::Kind::Will;
    case Telnet::kWont:
        return TelnetEvent::Kind::Wont;
    case Telnet::kDo:
        return TelnetEvent::Kind::Do;
    default:
        return TelnetEvent::Kind::Dont;
    }
}

bool isNegotiation(uint8_t byte)
{
    // The four verbs are consecutive, 0xFB through 0xFE, so one range test covers WILL, WONT, DO
    // and DONT.
    return byte >= Telnet::kWill && byte <= Telnet::kDont;
}

} // namespace

std::vector<uint8_t> Telnet::escaped(const uint8_t *data, size_t count)
{
    std::vector<uint8_t> stream;
    stream.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        stream.push_back(data[i]);
        // Each 0xFF is followed by a second one, so the receiver's filter reads the pair as one
        // data byte rather than a command.
        if (data[i] == kIac)
            stream.push_back(kIac);
    }
    return stream;
}

void TelnetFilter::feed(const uint8_t *bytes, size_t count, Output &output)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        switch (m_state) {
        case State::Data:
            if (byte == Telnet::kIac)
                m_state = State::Command;
            else
                output.data.push_back(byte);
            break;
        case State::Command:
            takeCommand(byte, output);
            break;
        case State::Option:
            // The byte after the verb is the option; the event carries an empty payload.
            output.events.push_back({negotiationKind(m_verb), byte, {}});
            m_state = State::Data;
            break;
        case State::Subnegotiation:
            takeSubnegotiation(byte);
            break;
        case State::SubnegotiationCommand:
            takeSubnegotiationCommand(byte, output);
            break;
        }
    }
}

void TelnetFilter::takeCommand(uint8_t byte, Output &output)
{
    if (byte == Telnet::kIac) {
        output.data.push_back(byte);
        m_state = State::Data;
    } else if (isNegotiation(byte)) {
        m_verb = byte;
        m_state = State::Option;
    } else if (byte == Telnet::kSb) {
        m_payload.clear();
        m_state = State::Subnegotiation;
    } else {
        // Any other command, such as NOP, or SE outside a subnegotiation, is dropped and data
        // resumes with the next byte.
        m_state = State::Data;
    }
}

void TelnetFilter::takeSubnegotiation(uint8_t byte)
{
    if (byte == Telnet::kIac)
        m_state = State::SubnegotiationCommand;
    else if (m_payload.size() <= kMaxPayload)
        m_payload.push_back(byte);
}

void TelnetFilter::takeSubnegotiationCommand(uint8_t byte, Output &output)
{
    if (byte == Telnet::kIac) {
        // A doubled 0xFF inside the payload is stored once, under the same limit.
        if (m_payload.size() <= kMaxPayload)
            m_payload.push_back(byte);
        m_state = State::Subnegotiation;
        return;
    }
    // SE ends it; any other command there breaks the rules, and ends it as well rather than
    // swallowing the data that follows.
    if (!m_payload.empty()) {
        // An empty subnegotiation, IAC SB directly followed by IAC SE, yields no event.
        TelnetEvent event{TelnetEvent::Kind::Subnegotiation, m_payload.front(), {}};
        event.payload.assign(m_payload.begin() + 1, m_payload.end());
        output.events.push_back(std::move(event));
    }
    m_state = State::Data;
}
