#include "replyorigin.h"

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
    }
    return origin;
}

bool ReplyOrigin::matches(const uint8_t *reply) const
{
    if (!modbus)
        return anyAddress || uint16_t(reply[0] | reply[1] << 8) == address;
    return (anyAddress || reply[0] == address) && (reply[1] & ~kExceptionBit) == function;
}
