#pragma once

#include <cstdint>

// CRC-16/MODBUS, computed with the two 256-entry tables of the Modbus reference code. The result
// has its bytes swapped against the textbook value: its high byte is the one sent first, so a
// frame carries (result >> 8) then (result & 0xFF). Over a whole intact frame, CRC included, the
// result is 0; over zero bytes it is 0xFFFF.
uint16_t crc(const uint8_t *data, uint16_t count);

// Writes the CRC of the first `count` bytes of `frame` right behind them, first-sent byte first.
void appendCrc(uint8_t *frame, uint16_t count);
