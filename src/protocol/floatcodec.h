#pragma once

#include <cstdint>

// IEEE 754 single precision, most significant byte first, as the native frames carry it.
float decodeFloat(const uint8_t *bytes);
void encodeFloat(float value, uint8_t *bytes);

// Reverses the order of four bytes in place.
void reverse4(uint8_t *bytes);
