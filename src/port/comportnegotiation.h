#pragma once

#include "telnetfilter.h"

#include <cstdint>
#include <vector>

// The client's side of a Telnet connection to a serial server that takes line settings over it
// (the COM-PORT option): what to send at the start, how to answer the server's negotiation, and
// whether the server has taken the line settings. Plain bytes in and out, no socket.
class ComPortNegotiation
{
public:
    enum class Progress {
        Negotiating,
        Ready,   // the server took the option and acknowledged the speed
        Refused, // the server will not take line settings over this connection
    };

    // `modemLinesOn`: DTR and RTS asked on, else off.
    explicit ComPortNegotiation(uint32_t baudRate, bool modemLinesOn = true);

    // The first bytes on the connection: the options the client asks for.
    std::vector<uint8_t> opening();
    // What to send in answer to a command of the server (often nothing).
    std::vector<uint8_t> answer(const TelnetEvent &event);
    Progress progress() const { return m_progress; }

    // The server's buffers purged: its receive side (input), its transmit side (output).
    static std::vector<uint8_t> purge(bool input, bool output);

private:
    enum Side { kOurs, kTheirs };

    std::vector<uint8_t> answerNegotiation(const TelnetEvent &event);
    void takeComPortReply(const std::vector<uint8_t> &payload);
    std::vector<uint8_t> lineSettings() const;
    bool wanted(Side side, uint8_t option) const;
    std::vector<uint8_t> agree(Side side, uint8_t option, bool enable);

    uint32_t m_baudRate;
    bool m_modemLinesOn;
    Progress m_progress = Progress::Negotiating;
    bool m_settingsSent = false;
    // Per side, the state each option was last announced in (enabled or not), so that every
    // request is answered once and no answer starts a loop.
    std::vector<int8_t> m_announced[2] = {std::vector<int8_t>(256, -1),
                                          std::vector<int8_t>(256, -1)};
};
