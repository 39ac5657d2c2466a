#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Telnet's command bytes and the options a serial server connection uses.
namespace Telnet {

inline constexpr uint8_t kIac = 0xFF;
inline constexpr uint8_t kDont = 0xFE;
inline constexpr uint8_t kDo = 0xFD;
inline constexpr uint8_t kWont = 0xFC;
inline constexpr uint8_t kWill = 0xFB;
inline constexpr uint8_t kSb = 0xFA;
inline constexpr uint8_t kSe = 0xF0;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPortOption = 44;

// Every 0xFF of the data doubled, as the stream carries it.
std::vector<uint8_t> escaped(const uint8_t *data, size_t count);

} // namespace Telnet

// A Telnet command found in the stream: an option's negotiation, or a subnegotiation with its
// payload (0xFF undoubled).
struct TelnetEvent
{
    enum class Kind { Will, Wont, Do, Dont, Subnegotiation };

    Kind kind = Kind::Will;
    uint8_t option = 0;
    std::vector<uint8_t> payload;

    bool operator==(const TelnetEvent &) const = default;
};

// Splits a Telnet byte stream into the data it carries and the commands within it. The stream may
// be fed in pieces of any size: a command or a doubled 0xFF cut between two pieces is taken whole.
// Commands without meaning on a data line (NOP, go-ahead and the like) are dropped.
class TelnetFilter
{
public:
    // A subnegotiation's payload is kept up to this many bytes; the rest of a longer one is lost.
    static constexpr size_t kMaxPayload = 64;

    struct Output
    {
        std::vector<uint8_t> data;
        std::vector<TelnetEvent> events;
    };

    // Adds what these bytes yield to `output`.
    void feed(const uint8_t *bytes, size_t count, Output &output);

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

    void takeCommand(uint8_t byte, Output &output);
    void takeSubnegotiation(uint8_t byte);
    void takeSubnegotiationCommand(uint8_t byte, Output &output);

    State m_state = State::Data;
    uint8_t m_verb = 0;
    std::vector<uint8_t> m_payload; // the option first, then its payload
};
