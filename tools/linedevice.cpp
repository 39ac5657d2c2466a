/*
 * Turns a spec such as "ks:5" or "mb:12@19200" into a LineDevice copied from a base state, or
 * nothing.
 */
#include "linedevice.h"

#include "frames.h"

#include <QRegularExpression>

std::optional<LineDevice> LineDevice::fromSpec(const QString &spec, const DeviceState &base)
{
    static const QRegularExpression kSpec(QStringLiteral("^(ks|mb):(\\d{1,5})(?:@(\\d{1,7}))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kSpec.match(spec);
    if (!match.hasMatch())
        return std::nullopt;
    const int address = match.captured(2).toInt();
    const int baud = match.captured(3).toInt();
    // "mb:0" and "ks:70000" fail the range check, and "mb:3@0" fails because a given speed must be
    // at least 1. Without "@" the baud is 0, meaning any speed.
    if (address < kFirstDeviceAddress || address > kLastDeviceAddress ||
        (match.hasCaptured(3) && baud < 1))
        return std::nullopt;
    LineDevice device{base, baud};
    device.state.protocol = match.captured(1).toLower() == "mb" ? kProtocolModbus : kProtocolNative;
    device.state.address = uint16_t(address);
    return device;
}
