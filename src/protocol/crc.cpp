#include "crc.h"

#include <array>

namespace {

// The reflected CRC-16 step for one byte value, split into the two byte tables of the Modbus
// reference code: kFirstSent holds the byte that goes on the line first, kSecondSent the other.
struct CrcTables
{
    std::array<uint8_t, 256> firstSent{};
    std::array<uint8_t, 256> secondSent{};
};

constexpr CrcTables makeTables()
{
    CrcTables tables;
    for (unsigned index = 0; index < 256; ++index) {
        unsigned value = index;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xA001 : value >> 1;
        tables.firstSent[index] = static_cast<uint8_t>(value & 0xFF);
        tables.secondSent[index] = static_cast<uint8_t>(value >> 8);
    }
    return tables;
}

constexpr CrcTables kTables = makeTables();

} // namespace

uint16_t crc(const uint8_t *data, uint16_t count)
{
    uint8_t first = 0xFF;
    uint8_t second = 0xFF;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t index = first ^ data[i];
        first = second ^ kTables.firstSent[index];
        second = kTables.secondSent[index];
    }
    return static_cast<uint16_t>(first << 8 | second);
}

void appendCrc(uint8_t *frame, uint16_t count)
{
    const uint16_t value = crc(frame, count);
    frame[count] = static_cast<uint8_t>(value >> 8);
    frame[count + 1] = static_cast<uint8_t>(value & 0xFF);
}
