#pragma once

#include "portdevice.h"

#include <QSerialPort>
#include <QString>

// A failure as the operator reads it: what failed, then the port's name, then what to do, one per
// line.
QString portFailureText(const QString &what, const QString &portName, const QString &hint);

// The operator's text for a port that did not open: the port's own short text first, then the
// port's name and what the operator can do about it, one per line.
QString openFailureText(QSerialPort::SerialPortError error, const QString &portName,
                        const DeviceFacts &facts);
