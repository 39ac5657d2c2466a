/*
 * Turns setting values into the data bytes of write requests, one vector per request, with
 * integers cut to single bytes and the scale encoded by the float codec.
 */
#include "requestpayload.h"

#include "cp1251.h"
#include "floatcodec.h"

namespace RequestPayload {

std::vector<uint8_t> parameter(int param, const ParameterSetting &setting)
{
    uint8_t scale[4];
    encodeFloat(setting.scale, scale);
    return {lowByte(param),
            scale[0],
            scale[1],
            scale[2],
            scale[3],
            uint8_t(setting.unitCode),
            uint8_t(setting.decimalCode)};
}

std::vector<uint8_t> info(const QString &text)
{
    // Blanks are appended before cutting, so a short text still fills the kInfoTextLength bytes.
    const QByteArray bytes =
        encodeCp1251(text + QString(kInfoTextLength, u' ')).left(kInfoTextLength);
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> twoBytes(int value)
{
    return {lowByte(value), highByte(value)};
}

std::vector<uint8_t> setpoint(int percent)
{
    return {lowByte(percent)};
}

std::vector<uint8_t> speed(int speedIndex)
{
    // Index 0 is sent as 1, and -1 (none) as 0.
    return {uint8_t(speedIndex + 1)};
}

} // namespace RequestPayload
