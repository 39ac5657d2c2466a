#pragma once

#include "commands.h"
#include "frames.h"

#include <cstdint>

// Where the answer to a request must come from: the address it went to (over Modbus the slave)
// and, over Modbus, the function it asked for, which an exception reply echoes with its high bit
// set. A second master or a late reply on the line would otherwise pass for this request's answer.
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

    // Whether `reply`, as received (a Modbus frame before its conversion), comes from here.
    bool matches(const uint8_t *reply) const;
};
