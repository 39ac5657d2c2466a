/*
 * Records where a reply must come from and tests received bytes against it one header byte at a
 * time, so a partial frame is rejected as soon as one header byte differs.
 */
#include "replyorigin.h"

#include <algorithm>

namespace {

constexpr uint8_t kExceptionBit = 0x80;

} // namespace

ReplyOrigin ReplyOrigin::of(const RequestBuffer &request, TListComand command, bool modbus)
{
    ReplyOrigin origin;
    origin.modbus = modbus;
    origin.anyAddress = command == TListComand::GetTypeProt || command == TListComand::SetTypeProt;
    if (modbus) {
        origin.address = request[0];
        origin.function = request[1];
    } else {
        origin.address = uint16_t(request[0] | request[1] << 8);
        origin.function = request[2];
    }
    return origin;
}

bool ReplyOrigin::couldStart(const uint8_t *bytes, int count) const
{
    // The code or function is the last header byte: index 2 for native, index 1 for Modbus.
    const int addressLength = headerLength() - 1;
    // Only the bytes received so far are tested; with a count of 0 any start still fits.
    for (int i = 0; i < std::min(count, headerLength()); ++i) {
        const bool same =
            i == addressLength
                ? uint8_t(modbus ? bytes[i] & ~kExceptionBit : bytes[i]) == function
                : anyAddress || bytes[i] == (i == 0 ? lowByte(address) : highByte(address));
        if (!same)
            return false;
    }
    return true;
}
