#pragma once

#include <QString>

// What the system tells about a port's device, as far as explaining a failed open needs it.
struct DeviceFacts
{
    QString path;           // the device file the port name leads to
    bool exists = false;    // the path (or the link's target) is there
    bool accessible = true; // this user may read and write it
    QString group;          // the group that owns the device; empty when unknown
};

// The device a port name stands for: on Unix a path as it is, any other name under /dev; on
// Windows the name itself (COM5).
QString devicePath(const QString &portName);

// Whether the system has a device of that name now.
bool deviceExists(const QString &portName);

// Reads the facts of a port's device from the system. Where the system has no such notion of
// access (Windows), the device counts as accessible, so a refused open reads as busy.
DeviceFacts deviceFacts(const QString &portName);
