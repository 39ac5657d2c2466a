#pragma once

#include "commands.h"
#include "frames.h"

#include <cstdint>
#include <optional>

class TQuery;

// Whether the command has a Modbus form (SetMode, GetMode, SetYear and the two never-sent
// commands have none).
bool hasModbusMapping(TListComand command);

// Unicast slave addresses: 0 is the broadcast every unit obeys, and 248 and above are reserved.
inline constexpr uint16_t kFirstModbusSlave = 1;
inline constexpr uint16_t kLastModbusSlave = 247;

// Whether a request of `command` to `address` reaches exactly one unit over Modbus, where the
// slave is the address's low byte. Discovery and the protocol switch go to their own slave.
bool reachesOneModbusSlave(TListComand command, uint16_t address);

// Rewrites the native request in `buffer` into its Modbus RTU request, in place, and sets the
// query's LengthOut and LengthIn to the Modbus request and reply lengths. Commands without a
// Modbus form leave the buffer and the query unchanged.
void mapModbusRequest(TQuery &query, RequestBuffer &buffer);

// Converts a complete Modbus reply (`lengthIn` bytes in `reply`, CRC already checked) to the
// native reply of `command`, in place, with a fresh CRC, and sets `lengthIn` to the native length.
// `request` is the Modbus request that was sent; its first byte is the native reply's address.
void convertModbusReply(TListComand command, const RequestBuffer &request, ReplyBuffer &reply,
                        uint8_t &lengthIn);

// Modbus exception replies: 5 bytes whose function byte is above 0x80.
inline constexpr uint8_t kModbusExceptionLength = 5;
inline bool isExceptionFunction(uint8_t function)
{
    return function > 0x80;
}
// Whether the kModbusExceptionLength bytes of `frame` are an exception reply with a good CRC.
bool isModbusException(const uint8_t *frame);
inline constexpr uint8_t kExceptionIllegalAddress = 2;
inline constexpr uint8_t kExceptionIllegalValue = 3;
inline constexpr uint8_t kExceptionWriteProtected = 70;

// The Modbus discovery frame is also a valid native GetTypeProt to the discovery address, CRC and
// all, and a native unit may answer it natively. The unit that answered, when the `length` bytes
// of `reply` begin with such a native answer.
std::optional<DiscoveryAnswer> nativeDiscoveryAnswer(const uint8_t *reply, int length);
