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

// The ports to offer, sorted by name. A port that also has stable names (`stableNames`: device
// path to link) is offered under each of them too, right after its own name.
QList<PortEntry> portEntries(QList<PortRecord> records,
                             const QMultiHash<QString, QString> &stableNames);

// The symbolic links in `folders` (device path to link), so that a port can be chosen by a name
// that stays when the adapter is plugged in again. Links that lead through /proc (stdin and its
// kin) are not names of a port.
QMultiHash<QString, QString> linksToDevices(const QStringList &folders);

// The port to take when none is configured: a USB adapter before any other port, by its stable
// name where it has one. Empty when there is no port at all.
QString preferredPort(const QList<PortEntry> &entries);

// The ports the system has now, with the names that link to them under /dev, /dev/serial/by-id
// and /dev/serial/by-path on Linux (udev's own, and the rules' symlinks such as /dev/rs485-left).
QList<PortEntry> systemPortEntries();

// The port a first start uses: "COM1" on Windows, elsewhere the preferred port present.
QString defaultPortName();

// True when a local port of that name is not on the system now, or no port is named. A serial
// server's address counts as present: only connecting tells.
bool portIsMissing(const QString &portName);
