#pragma once

#include "transactionresult.h"

#include <QString>

#include <cstdint>
#include <vector>

// The data bytes of the requests that write a setting, for every sender alike: the parameters
// page and the profile code.
namespace RequestPayload {

// A setpoint in percent lies within ±kSetpointLimit.
inline constexpr int kSetpointLimit = 127;
// The device keeps the year of manufacture as years since this one.
inline constexpr int kCentury = 2000;

// SetPar: parameter 1..3, its scale as four bytes, unit code and decimal-point code.
std::vector<uint8_t> parameter(int param, const ParameterSetting &setting);
// SetInfo: the text in Windows-1251, filled with blanks or cut to the kInfoTextLength bytes the
// device keeps.
std::vector<uint8_t> info(const QString &text);
// SetAdr, SetYearMB: low byte first.
std::vector<uint8_t> twoBytes(int value);
// SetUst1, SetUst2.
std::vector<uint8_t> setpoint(int percent);
// SetSpeed, SetSpeed2: the position of the speed in the port's speed list (0 first, -1 none),
// which the device codes from 1.
std::vector<uint8_t> speed(int speedIndex);

} // namespace RequestPayload
