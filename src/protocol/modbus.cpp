/*
 * Translates between the device's native frames and Modbus RTU: a native request is rewritten into
 * the matching Modbus request, and the Modbus reply is turned back into the native reply the rest
 * of the code reads, each with a fresh CRC. RequestMapper reads the native data bytes out of the
 * request buffer, while mapRequest chooses, per command, the registers and the Modbus reply
 * length. mapModbusRequest works on a native frame already built, and convertModbusReply takes the
 * request as it was sent.
 */
#include "modbus.h"

#include "crc.h"
#include "query.h"

#include <algorithm>
#include <vector>

namespace {

// Builds the Modbus requests. `D(k)` is native data byte k (k from 1), as the native frame
// carries it at offset 2 + k.
class RequestMapper
{
public:
    explicit RequestMapper(const RequestBuffer &native)
        : m_native(native)
    {}

    uint8_t D(int k) const { return m_native[2 + k]; }
    // The native address's low byte becomes the Modbus slave; its high byte is not carried.
    uint8_t slave() const { return m_native[0]; }

    std::vector<uint8_t> read(uint16_t start, uint16_t count) const
    {
        // Function 3 with start register and register count, each high byte first.
        return {slave(), kModbusReadHolding, hi(start), lo(start), hi(count), lo(count)};
    }
    std::vector<uint8_t> writeSingle(uint16_t reg, uint8_t high, uint8_t low) const
    {
        return {slave(), kModbusWriteSingle, hi(reg), lo(reg), high, low};
    }
    std::vector<uint8_t> writeMultiple(uint16_t start, const std::vector<uint8_t> &values) const
    {
        // Two value bytes per register, so a 64-byte text gives 32 registers and a byte count of
        // 64.
        const auto registers = static_cast<uint16_t>(values.size() / 2);
        std::vector<uint8_t> frame{slave(),
                                   kModbusWriteMultiple,
                                   hi(start),
                                   lo(start),
                                   hi(registers),
                                   lo(registers),
                                   static_cast<uint8_t>(values.size())};
        frame.insert(frame.end(), values.begin(), values.end());
        return frame;
    }

    static uint8_t hi(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
    static uint8_t lo(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }

private:
    const RequestBuffer &m_native;
};

struct MappedRequest
{
    std::vector<uint8_t> frame; // before the CRC
    uint8_t lengthIn = 0;
};

// Register addresses of reads are formed in 8 bits with a high byte of 0.
uint16_t byteRegister(int value)
{
    return static_cast<uint16_t>(value & 0xFF);
}

// The reply lengths follow from the Modbus layouts: a write echo is 8 bytes, and a read reply is 5
// plus two per register, so 2 registers give 9 and 32 give 69.
MappedRequest mapRequest(TListComand command, const RequestMapper &m)
{
    using C = TListComand;
    switch (command) {
    case C::SetAdr:
        // The native frame holds the address low byte first (D(1)), while the register value goes
        // high byte first.
        return {m.writeSingle(1002, m.D(2), m.D(1)), 8};
    case C::SetPar: {
        // One block of 8 registers per D(1) value: D(1) = 2 starts at 108. The native D(4), D(5)
        // go before D(2), D(3).
        const auto start = static_cast<uint16_t>((m.D(1) - 1) * 8 + 100);
        return {m.writeMultiple(start, {m.D(4), m.D(5), m.D(2), m.D(3), 0, m.D(6), 0, m.D(7)}), 8};
    }
    case C::SetSpeed:
        return {m.writeSingle(1014, 0, m.D(1)), 8};
    case C::SetBright:
        return {m.writeSingle(1006, 0, m.D(1)), 8};
    case C::SetSpeed2:
        return {m.writeSingle(1016, 0, m.D(1)), 8};
    case C::SetInfo: {
        std::vector<uint8_t> text;
        for (int k = 1; k <= kInfoTextLength; ++k)
            text.push_back(m.D(k));
        auto frame = m.writeMultiple(1100, text);
        frame.push_back(0); // the device expects one byte 00 between the text and the CRC
        return {frame, 8};
    }
    case C::SetUst1:
        return {m.writeMultiple(200, {0, m.D(1)}), 8};
    case C::SetUst2:
        return {m.writeMultiple(202, {0, m.D(1)}), 8};
    case C::SetNumberOfProduce:
        return {m.writeSingle(1008, m.D(2), m.D(1)), 8};
    case C::SetYearMB:
        return {m.writeSingle(1010, m.D(2), m.D(1)), 8};
    case C::GetVal:
        // D(1) = 3 reads registers 8 and 9; the register is masked to 8 bits, so a start above 255
        // wraps.
        return {m.read(byteRegister((m.D(1) - 1) * 4), 2), 9};
    case C::GetPar:
        return {m.read(byteRegister((m.D(1) - 1) * 8 + 100), 4), 13};
    case C::GetBright:
        return {m.read(1006, 1), 7};
    case C::GetYear:
        return {m.read(1000, 6), 17};
    case C::GetInfo:
        return {m.read(1100, 32), 69};
    case C::GetUst1:
        return {m.read(200, 1), 7};
    case C::GetUst2:
        return {m.read(202, 1), 7};
    case C::GetAdr:
        return {m.read(1002, 1), 7};
    case C::SetTypeProt:
        // Sent to slave 0xFF with D(1) and D(2) as the first two data bytes.
        return {{kModbusBroadcastSlave, kModbusSwitchProtocol, m.D(1), m.D(2), 0, 0}, 7};
    case C::GetTypeProt:
        return {{kModbusBroadcastSlave, kModbusReadIdentity, 0xFF, 0xFF, 0, 1}, 7};
    default:
        // An empty frame tells mapModbusRequest to leave the native request unchanged.
        return {};
    }
}

} // namespace

bool reachesOneModbusSlave(TListComand command, uint16_t address)
{
    if (command == TListComand::GetTypeProt || command == TListComand::SetTypeProt)
        return true;
    // Address 300 has low byte 44 and reaches one slave; address 256 has low byte 0, the
    // broadcast, and does not.
    const int slave = address & 0xFF;
    return slave >= kFirstModbusSlave && slave <= kLastModbusSlave;
}

bool hasModbusMapping(TListComand command)
{
    using C = TListComand;
    switch (command) {
    case C::SetMode:
    case C::GetMode:
    case C::SetYear:
    case C::GetNumberOfProduce:
    case C::GetSpeed:
        return false;
    default:
        return true;
    }
}

void mapModbusRequest(TQuery &query, RequestBuffer &buffer)
{
    // The whole Modbus frame is built in a vector first, because RequestMapper reads the native
    // bytes from the very buffer that is then overwritten.
    const MappedRequest mapped = mapRequest(query.FName, RequestMapper(buffer));
    if (mapped.frame.empty())
        return;
    std::copy(mapped.frame.begin(), mapped.frame.end(), buffer.begin());
    const auto length = static_cast<uint16_t>(mapped.frame.size());
    appendCrc(buffer.data(), length);
    // The Modbus frame plus its two CRC bytes.
    query.LengthOut = static_cast<uint8_t>(length + 2);
    query.LengthIn = mapped.lengthIn;
}

void convertModbusReply(TListComand command, const RequestBuffer &request, ReplyBuffer &reply,
                        uint8_t &lengthIn)
{
    using C = TListComand;
    const ReplyBuffer R = reply;
    const uint8_t n0 = request[0];
    const uint8_t code = commandRow(command).code;
    std::vector<uint8_t> native;
    switch (command) {
    case C::GetVal:
        // The read reply's data starts at R[3]; the two registers are put in native order with the
        // second register first.
        native = {n0, 0, code, R[5], R[6], R[3], R[4], 0};
        break;
    case C::GetPar:
        native = {n0, 0, code, R[5], R[6], R[3], R[4], R[8], R[10], 0};
        break;
    case C::GetBright:
        native = {n0, 0, code, R[4]};
        break;
    case C::GetYear:
        // Picks single bytes out of the six registers, each the low byte of its register.
        native = {n0, 0, code, R[14], R[11], R[12], R[4]};
        break;
    case C::GetInfo:
        native = {n0, 0, code};
        native.insert(native.end(), R.begin() + 3, R.begin() + 67);
        break;
    case C::GetUst1:
    case C::GetUst2:
        native = {n0, 0, code, R[4], 0};
        break;
    case C::GetAdr:
        // The address comes from the register's low byte and stands as the native reply's address.
        native = {R[4], 0, code};
        break;
    case C::GetTypeProt:
        // The native discovery answer's protocol byte is set to 1, so discoveryAnswer reports the
        // unit as Modbus.
        native = {R[0], 0, code, 0, 1};
        break;
    case C::SetTypeProt:
        native = {0xFF, 0, 0, 0, 0};
        break;
    default:
        native = {n0, 0, code, 0}; // every write: the acknowledgement with status 0
        break;
    }
    std::copy(native.begin(), native.end(), reply.begin());
    const auto length = static_cast<uint16_t>(native.size());
    appendCrc(reply.data(), length);
    lengthIn = static_cast<uint8_t>(length + 2);
}

bool isModbusException(const uint8_t *frame)
{
    // A CRC of 0 over the 5 bytes, CRC included, means the exception frame is intact.
    return isExceptionFunction(frame[1]) && crc(frame, kModbusExceptionLength) == 0;
}

std::optional<DiscoveryAnswer> nativeDiscoveryAnswer(const uint8_t *reply, int length)
{
    const CommandRow &row = commandRow(TListComand::GetTypeProt);
    // The code byte tells it from a Modbus answer, whose third byte is a byte count.
    if (length < row.lengthIn || reply[2] != row.code || crc(reply, row.lengthIn) != 0)
        return std::nullopt;
    ReplyBuffer native{};
    std::copy_n(reply, row.lengthIn, native.begin());
    const DiscoveryAnswer answer = discoveryAnswer(native);
    // Only an answer whose protocol byte is 0 counts as a native unit's answer.
    if (answer.modbus)
        return std::nullopt;
    return answer;
}
