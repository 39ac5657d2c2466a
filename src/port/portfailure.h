#pragma once

#include <QSerialPort>
#include <QString>

// What the system tells about a port's device, as far as explaining a failed open needs it.
struct DeviceFacts
{
    QString path;           // the device file the port name leads to
    bool exists = false;    // the path (or the link's target) is there
    bool accessible = true; // this user may read and write it
    QString group;          // the group that owns the device; empty when unknown
};

// The device file a port name stands for: a path as it is, any other name under /dev.
QString devicePath(const QString &portName);

// Reads the facts of a port's device from the system. Where the system has no such notion of
// access (Windows), the device counts as accessible, so a refused open reads as busy.
DeviceFacts deviceFacts(const QString &portName);

// A failure as the operator reads it: what failed, then the port's name, then what to do, one per
// line.
QString portFailureText(const QString &what, const QString &portName, const QString &hint);

// The operator's text for a port that did not open: the port's own short text first, then the
// port's name and what the operator can do about it, one per line.
QString openFailureText(QSerialPort::SerialPortError error, const QString &portName,
                        const DeviceFacts &facts);
