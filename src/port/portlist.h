#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One serial port as the system describes it.
struct PortRecord
{
    QString portName;       // ttyUSB0, COM3
    QString systemLocation; // /dev/ttyUSB0, \\.\COM3
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool usb = false; // an adapter that names its USB vendor
};

// One port as the operator may choose it: the name it is opened by and what tells it apart.
struct PortEntry
{
    QString name;
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool usb = false;
    bool stable = false; // the name stays the same when the adapter is plugged in again
};

// The ports to offer, sorted by name. A port that also has a stable name (`stableNames`: device
// path to link) is offered under it too, right after its own name.
QList<PortEntry> portEntries(QList<PortRecord> records, const QHash<QString, QString> &stableNames);

// The port to take when none is configured: a USB adapter before any other port, by its stable
// name where it has one. Empty when there is no port at all.
QString preferredPort(const QList<PortEntry> &entries);

// The ports the system has now, with the stable names under /dev/serial/by-id on Linux.
QList<PortEntry> systemPortEntries();

// The port a first start uses: "COM1" on Windows, elsewhere the preferred port present.
QString defaultPortName();
