#pragma once

#include "commands.h"
#include "frames.h"

#include <cstdint>

// Where the answer to a request must come from: the address it went to (over Modbus the slave)
// and the command code (over Modbus the function, which an exception reply echoes with its high
// bit set). A second master, another unit or a late reply on the line would otherwise pass for
// this request's answer.
struct ReplyOrigin
{
    bool modbus = false;
    // A discovery and the protocol switch go to an address that is not the device's own (the
    // discovery's, 0); a device may answer either from its own.
    bool anyAddress = false;
    uint16_t address = 0;
    uint8_t function = 0;

    // The origin of the answer to `request`, the frame of `command` as it went on the line.
    static ReplyOrigin of(const RequestBuffer &request, TListComand command, bool modbus);

    // The bytes that say where a reply comes from: address and code (Modbus: slave and function).
    int headerLength() const { return modbus ? 2 : 3; }
    // Whether `reply`, as received (a Modbus frame before its conversion), comes from here.
    bool matches(const uint8_t *reply) const { return couldStart(reply, headerLength()); }
    // Whether the first `count` bytes of a frame still can be the start of a reply from here.
    bool couldStart(const uint8_t *bytes, int count) const;
};

// The unit a reply came from: its address (the slave over Modbus).
inline uint16_t senderAddress(const uint8_t *frame, bool modbus)
{
    return modbus ? frame[0] : uint16_t(frame[0] | frame[1] << 8);
}
