// The device's side of Modbus RTU: holding registers, the two vendor functions at slave 255 and
// the exception replies.

#include "indicatordevice.h"

#include "deviceframes.h"
#include "modbus.h"

#include <bit>

namespace {

// Exception codes, sent as the third byte of an exception reply, after the slave and the function
// with its top bit set.
constexpr uint8_t kIllegalFunction = 1;
constexpr uint8_t kIllegalAddress = 2;
constexpr uint8_t kIllegalValue = 3;
constexpr uint8_t kWriteProtected = 70;

// A read or write whose quantity falls outside 1 to these counts is answered with kIllegalValue.
constexpr int kMaxReadQuantity = 125;
constexpr int kMaxWriteQuantity = 123;

// The serial number and the year are read at 1004 and 1005 but written at 1008 and 1010. Writing
// 1004, or reading 1008, is therefore answered with kIllegalAddress.
constexpr uint16_t kSetpoint1 = 200;
constexpr uint16_t kSetpoint2 = 202;
constexpr uint16_t kParameterCount = 1000;
constexpr uint16_t kReserved1 = 1001;
constexpr uint16_t kAddress = 1002;
constexpr uint16_t kReserved2 = 1003;
constexpr uint16_t kSerialRead = 1004;
constexpr uint16_t kYearRead = 1005;
constexpr uint16_t kBrightness = 1006;
constexpr uint16_t kSerialWrite = 1008;
constexpr uint16_t kYearWrite = 1010;
constexpr uint16_t kSpeed1 = 1014;
constexpr uint16_t kSpeed2 = 1016;
constexpr uint16_t kInfoFirst = 1100;
// Each info register carries two bytes of the text, high byte first, so the text spans kInfoSize/2
// registers.
constexpr uint16_t kInfoLast = kInfoFirst + DeviceState::kInfoSize / 2 - 1;

uint16_t word(const QByteArray &frame, int offset)
{
    // Big-endian: the bytes 0x01 0x2C give 300.
    return uint16_t(byteAt(frame, offset) << 8 | byteAt(frame, offset + 1));
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

QByteArray exceptionBody(uint8_t slave, uint8_t function, uint8_t code)
{
    // Example: function 0x03 becomes 0x83 in the exception reply.
    return bytesOf({slave, function | 0x80, code});
}

// A register inside the block of one parameter: which parameter and which register of it.
struct ParameterRegister
{
    int parameter = 0;
    int offset = 0;
};

// Current values: two registers every four, from 0.
std::optional<ParameterRegister> valueRegister(int reg)
{
    // Registers 0–1 belong to parameter 1, 4–5 to parameter 2 and 8–9 to parameter 3. Register 5
    // gives {2, 1}, while 2, 3, 6, 7, 10, 11 and anything from 12 give nothing.
    if (reg < 0 || reg >= 4 * DeviceState::kMaxParameters || reg % 4 >= 2)
        return std::nullopt;
    return ParameterRegister{reg / 4 + 1, reg % 4};
}

// Descriptions: scale (two registers), unit code and decimal code, every eight from 100.
std::optional<ParameterRegister> descriptionRegister(int reg)
{
    // Registers 100–103 belong to parameter 1, 108–111 to parameter 2 and 116–119 to parameter 3.
    // Offsets 0–1 are the scale, 2 the unit code and 3 the decimal code; register 109 gives {2,
    // 1}.
    const int relative = reg - 100;
    if (relative < 0 || relative >= 8 * DeviceState::kMaxParameters || relative % 8 >= 4)
        return std::nullopt;
    return ParameterRegister{relative / 8 + 1, relative % 8};
}

// A float spans two registers, the low 16 bits of its pattern first.
uint16_t floatHalf(float value, int half)
{
    const auto pattern = std::bit_cast<uint32_t>(value);
    // Example: 1.0f has the pattern 0x3F800000, so half 0 is 0x0000 and half 1 is 0x3F80.
    return uint16_t(half == 0 ? pattern & 0xFFFF : pattern >> 16);
}

float withFloatHalf(float value, int half, uint16_t bits)
{
    auto pattern = std::bit_cast<uint32_t>(value);
    // Replaces one half and keeps the other, so between two single-register writes the scale holds
    // a mixed pattern.
    pattern =
        half == 0 ? (pattern & 0xFFFF0000u) | bits : (pattern & 0xFFFFu) | uint32_t(bits) << 16;
    return std::bit_cast<float>(pattern);
}

using Readings = std::array<float, DeviceState::kMaxParameters>;

// The holding registers over the device state.
class RegisterMap
{
public:
    // Holds references only; handleModbus builds it for one request, on a state and readings that
    // outlive it.
    RegisterMap(DeviceState &state, const Readings &readings)
        : m_state(state)
        , m_readings(readings)
    {}

    std::optional<uint16_t> read(int reg) const;
    // 0 when the value may be written, else the exception code.
    uint8_t checkWrite(int reg, uint16_t value) const;
    void write(int reg, uint16_t value);

private:
    DeviceState &m_state;
    const Readings &m_readings;
};

std::optional<uint16_t> RegisterMap::read(int reg) const
{
    const DeviceState &s = m_state;
    // Registers of parameters beyond parameterCount read as missing, which the caller answers with
    // kIllegalAddress.
    if (const auto r = valueRegister(reg))
        return s.hasParameter(r->parameter)
                   ? std::optional<uint16_t>(floatHalf(m_readings[r->parameter - 1], r->offset))
                   : std::nullopt;
    if (const auto r = descriptionRegister(reg)) {
        if (!s.hasParameter(r->parameter))
            return std::nullopt;
        const ParameterDescription &p = s.parameters[r->parameter - 1];
        return r->offset < 2 ? floatHalf(p.scale, r->offset)
                             : (r->offset == 2 ? p.unitCode : p.decimalCode);
    }
    if (reg >= kInfoFirst && reg <= kInfoLast) {
        const int i = 2 * (reg - kInfoFirst);
        return uint16_t(byteAt(s.info, i) << 8 | byteAt(s.info, i + 1));
    }
    switch (reg) {
    case kSetpoint1:
        // Setpoints are signed but read as one byte: -10 reads as 246 (0x00F6), not 0xFFF6.
        return uint8_t(s.setpoint1);
    case kSetpoint2:
        return uint8_t(s.setpoint2);
    case kParameterCount:
        return s.parameterCount;
    case kReserved1:
    case kReserved2:
        return 0;
    case kAddress:
        return s.address;
    case kSerialRead:
        return s.serialNumber;
    case kYearRead:
        return s.year;
    case kBrightness:
        return s.brightness;
    case kSpeed1:
        return s.speedCode1;
    case kSpeed2:
        return s.speedCode2;
    default:
        return std::nullopt;
    }
}

uint8_t RegisterMap::checkWrite(int reg, uint16_t value) const
{
    // Maps a range test to 0 (allowed) or kIllegalValue.
    const auto valid = [](bool ok) { return ok ? uint8_t(0) : kIllegalValue; };
    // Value registers are not matched here, so they fall to the default case and cannot be
    // written.
    if (const auto r = descriptionRegister(reg))
        return m_state.hasParameter(r->parameter) ? 0 : kIllegalAddress;
    if (reg >= kInfoFirst && reg <= kInfoLast)
        return 0;
    switch (reg) {
    case kSetpoint1:
    case kSetpoint2:
        return 0;
    case kAddress:
        return valid(value >= kFirstModbusSlave && value <= kLastModbusSlave);
    case kBrightness:
        return valid(value <= 2);
    case kSerialWrite:
        // While locked, any value is refused; otherwise the serial number is taken unchecked.
        return m_state.factoryNumberLocked ? kWriteProtected : 0;
    case kYearWrite:
        return m_state.factoryNumberLocked ? kWriteProtected : valid(value <= 99);
    case kSpeed1:
    case kSpeed2:
        return valid(value >= 1 && value <= 8);
    default:
        return kIllegalAddress;
    }
}

void RegisterMap::write(int reg, uint16_t value)
{
    DeviceState &s = m_state;
    if (const auto r = descriptionRegister(reg)) {
        // No range checks here: write relies on checkWrite having passed for this register and
        // value, including the parameter being present.
        ParameterDescription &p = s.parameters[r->parameter - 1];
        if (r->offset < 2)
            p.scale = withFloatHalf(p.scale, r->offset, value);
        else
            (r->offset == 2 ? p.unitCode : p.decimalCode) = uint8_t(value);
        return;
    }
    if (reg >= kInfoFirst && reg <= kInfoLast) {
        const int i = 2 * (reg - kInfoFirst);
        s.info[i] = char(value >> 8);
        s.info[i + 1] = char(value & 0xFF);
        return;
    }
    switch (reg) {
    case kSetpoint1:
        // Only the low byte is kept: 0x00F6 stores -10 and the high byte is ignored.
        s.setpoint1 = int8_t(value & 0xFF);
        break;
    case kSetpoint2:
        s.setpoint2 = int8_t(value & 0xFF);
        break;
    case kAddress:
        // The full 16 bits are stored, but later requests are matched on the low byte. The reply
        // to this write echoes the request, so it still carries the old slave.
        s.address = value;
        break;
    case kBrightness:
        s.brightness = uint8_t(value);
        break;
    case kSerialWrite:
        s.serialNumber = value;
        break;
    case kYearWrite:
        s.year = uint8_t(value);
        break;
    case kSpeed1:
        s.speedCode1 = uint8_t(value);
        break;
    case kSpeed2:
        s.speedCode2 = uint8_t(value);
        break;
    }
}

// One request to the device's own slave address (or a broadcast); returns the reply body.
class ModbusRequest
{
public:
    ModbusRequest(RegisterMap &registers, const QByteArray &frame)
        : m_registers(registers)
        , m_frame(frame)
    {}

    QByteArray execute();

private:
    QByteArray exception(uint8_t code) const
    {
        return exceptionBody(byteAt(m_frame, 0), function(), code);
    }
    uint8_t function() const { return byteAt(m_frame, 1); }
    QByteArray readHolding() const;
    QByteArray writeSingle();
    QByteArray writeMultiple();
    // Checks every value before the first is written, so a refused request changes nothing.
    uint8_t checkWrites(int start, int quantity, int valueOffset) const;

    RegisterMap &m_registers;
    // A reference: the object is a temporary in handleModbus, built on a frame that outlives it.
    const QByteArray &m_frame;
};

QByteArray ModbusRequest::execute()
{
    // scanModbus also passes other fixed-length functions, such as 0x01, and those are refused
    // here.
    switch (function()) {
    case kModbusReadHolding:
        return readHolding();
    case kModbusWriteSingle:
        return writeSingle();
    case kModbusWriteMultiple:
        return writeMultiple();
    default:
        return exception(kIllegalFunction);
    }
}

QByteArray ModbusRequest::readHolding() const
{
    const int start = word(m_frame, 2);
    const int quantity = word(m_frame, 4);
    if (quantity < 1 || quantity > kMaxReadQuantity)
        return exception(kIllegalValue);
    // The reply is slave, function and byte count (at most 250, so it fits a byte), then each
    // value high byte first. One missing register fails the whole read: 200..201 fails because 201
    // has no value.
    QByteArray body = m_frame.left(2) + char(2 * quantity);
    for (int reg = start; reg < start + quantity; ++reg) {
        const auto value = m_registers.read(reg);
        if (!value)
            return exception(kIllegalAddress);
        body.append(char(*value >> 8)).append(char(*value & 0xFF));
    }
    return body;
}

QByteArray ModbusRequest::writeSingle()
{
    // A single write is checked like a one-register multiple write, with its value at offset 4.
    if (const uint8_t error = checkWrites(word(m_frame, 2), 1, 4))
        return exception(error);
    m_registers.write(word(m_frame, 2), word(m_frame, 4));
    // The reply echoes slave, function, register and value.
    return m_frame.left(6);
}

QByteArray ModbusRequest::writeMultiple()
{
    const int start = word(m_frame, 2);
    const int quantity = word(m_frame, 4);
    // Layout: start at 2–3, quantity at 4–5, byte count at 6 and values from 7. Two registers need
    // a byte count of 4.
    if (quantity < 1 || quantity > kMaxWriteQuantity || byteAt(m_frame, 6) != 2 * quantity)
        return exception(kIllegalValue);
    if (const uint8_t error = checkWrites(start, quantity, 7))
        return exception(error);
    for (int i = 0; i < quantity; ++i)
        m_registers.write(start + i, word(m_frame, 7 + 2 * i));
    // The reply echoes slave, function, start and quantity.
    return m_frame.left(6);
}

uint8_t ModbusRequest::checkWrites(int start, int quantity, int valueOffset) const
{
    for (int i = 0; i < quantity; ++i) {
        if (const uint8_t error =
                m_registers.checkWrite(start + i, word(m_frame, valueOffset + 2 * i)))
            return error;
    }
    return 0;
}

// Modbus request lengths by function; 0 for those that carry a byte count, -1 for unknown ones.
int fixedLength(uint8_t function)
{
    // Slave, function, four bytes and a two-byte CRC make 8. Functions 0x0F and 0x10 carry a byte
    // count at offset 6, which scanModbus reads.
    switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case kModbusSwitchProtocol:
    case kModbusReadIdentity:
        return 8;
    case 0x0F:
    case 0x10:
        return 0;
    default:
        return -1;
    }
}

} // namespace

IndicatorDevice::ScanResult IndicatorDevice::scanModbus(const QByteArray &buffer) const
{
    if (buffer.size() < 2)
        return {};
    int length = fixedLength(byteAt(buffer, 1));
    // An unknown function has no known end, so its bytes wait for handleIdle.
    if (length < 0)
        return {Scan::NotAFrame};
    if (length == 0) {
        if (buffer.size() < 7)
            return {};
        // Seven header bytes plus the data and the CRC: a write of two registers has count 4, so
        // 13 bytes.
        length = 9 + byteAt(buffer, 6);
    }
    if (buffer.size() < length)
        return {};
    // A CRC run over a frame including its own CRC gives 0.
    if (hasGoodCrc(buffer, length))
        return {Scan::Frame, length};
    // Our own tool sends one byte 00 between the registers and the CRC of a multiple write.
    if (byteAt(buffer, 1) == kModbusWriteMultiple) {
        // Exactly `length` bytes with a bad CRC may be the variant with the extra 00 byte, so the
        // scan waits for one more byte.
        if (buffer.size() == length)
            return {};
        // The reported frame includes the extra byte. writeMultiple reads only as many values as
        // the quantity, so the byte is ignored.
        if (hasGoodCrc(buffer, length + 1))
            return {Scan::Frame, length + 1};
    }
    return {Scan::NotAFrame};
}

IndicatorDevice::Outcome IndicatorDevice::handleModbus(const QByteArray &frame)
{
    const uint8_t slave = byteAt(frame, 0);
    const uint8_t function = byteAt(frame, 1);
    // Only the low byte of the address is the slave: address 300 answers slave 44.
    const uint8_t own = m_state.address & 0xFF;

    if (slave == kModbusBroadcastSlave) {
        static const QByteArray kIdentityRequest = QByteArray::fromHex("FF77FFFF0001");
        // The identity request must begin with exactly these bytes; the reply names the device's
        // own slave and the Modbus protocol.
        if (function == kModbusReadIdentity && frame.startsWith(kIdentityRequest))
            return {sealed(bytesOf({own, kModbusReadIdentity, 2, 0, kProtocolModbus}))};
        // The address here is little-endian in bytes 2–3, unlike word(), and all 16 bits must
        // match. protocolAfter delays the switch until the reply has gone out.
        if (function == kModbusSwitchProtocol &&
            (byteAt(frame, 2) | byteAt(frame, 3) << 8) == m_state.address)
            return {sealed(frame.left(4) + char(0)), kProtocolNative};
        // Any other request to this slave is ignored.
        return {};
    }
    // Slave 0 is a broadcast: writes take effect, but nothing is answered, and broadcast reads are
    // dropped at once.
    const bool broadcast = slave == 0;
    if (slave != own && !broadcast)
        return {};
    if (broadcast && function == kModbusReadHolding)
        return {};
    // The refusal comes before any register is touched, so a refused request changes nothing.
    if (m_state.refusalCode != 0)
        return {broadcast ? QByteArray()
                          : sealed(exceptionBody(slave, function, m_state.refusalCode))};

    // Sampled once per request, so both halves of a float come from the same moment.
    Readings readings;
    for (int p = 1; p <= DeviceState::kMaxParameters; ++p)
        readings[p - 1] = reading(p);
    RegisterMap registers(m_state, readings);
    // Run even for a broadcast, because its writes must take effect.
    const QByteArray body = ModbusRequest(registers, frame).execute();
    if (broadcast)
        return {};
    return {sealed(body)};
}

IndicatorDevice::Outcome IndicatorDevice::handleIdle(const QByteArray &bytes)
{
    // Needs the Modbus protocol, at least 4 bytes (slave, function and CRC), a CRC that checks
    // over all the bytes, and a function fixedLength does not know.
    const bool unknownFunction = m_state.protocol == kProtocolModbus && bytes.size() >= 4 &&
                                 hasGoodCrc(bytes, bytes.size()) &&
                                 fixedLength(byteAt(bytes, 1)) < 0;
    // Only the device's own slave gets an answer; broadcasts and other slaves get nothing.
    if (!unknownFunction || byteAt(bytes, 0) != (m_state.address & 0xFF))
        return {};
    return {sealed(exceptionBody(byteAt(bytes, 0), byteAt(bytes, 1), kIllegalFunction))};
}
