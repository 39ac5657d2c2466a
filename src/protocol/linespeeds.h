#pragma once

#include <array>

// The line speeds the device's interfaces take, in the order of their speed index.
inline constexpr std::array<int, 8> kLineSpeeds = {1200,  2400,  4800,  9600,
                                                   19200, 38400, 57600, 115200};
