#include "portdevice.h"

#include <array>
#include <windows.h>

QString devicePath(const QString &portName)
{
    return portName;
}

bool deviceExists(const QString &portName)
{
    // A COM port is a device name of the system, no file: it is there while the name leads to
    // a device.
    std::array<wchar_t, MAX_PATH> target{};
    return !portName.isEmpty() &&
           ::QueryDosDeviceW(reinterpret_cast<const wchar_t *>(portName.utf16()), target.data(),
                             DWORD(target.size())) != 0;
}

DeviceFacts deviceFacts(const QString &portName)
{
    return {devicePath(portName), deviceExists(portName), true, {}};
}
