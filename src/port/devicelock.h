#pragma once

#include <QtGlobal>

// Holds an open port's device for this program alone. The lock is the device's own, not its
// name's: a second program that reaches the same device by another path (a symbolic link, a
// by-id name) is refused, root included, which QSerialPort's lock file and exclusive mode are not.
// It ends with the handle.
class DeviceLock
{
public:
    // False when another program holds the device.
    static bool take(qintptr handle);
};
