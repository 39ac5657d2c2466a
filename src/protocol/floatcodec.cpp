/*
 * Converts between floats and their four-byte IEEE 754 images, most significant byte first, with
 * std::bit_cast, so the result does not depend on the host's byte order.
 */
#include "floatcodec.h"

#include <bit>
#include <utility>

float decodeFloat(const uint8_t *bytes)
{
    const uint32_t pattern = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                             uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
    return std::bit_cast<float>(pattern);
}

void reverse4(uint8_t *bytes)
{
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

void encodeFloat(float value, uint8_t *bytes)
{
    const uint32_t pattern = std::bit_cast<uint32_t>(value);
    // The little-endian image of the pattern, reversed, is most significant byte first.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(pattern >> (8 * i));
    // For 1.0f the pattern is 0x3F800000, written first as 00 00 80 3F and reversed to 3F 80 00
    // 00.
    reverse4(bytes);
}
