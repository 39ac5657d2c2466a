#include "portlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

PortEntry entryOf(const PortRecord &record, const QString &name, bool stable)
{
    return {name, record.description, record.manufacturer, record.serialNumber, record.usb, stable};
}

// Device path to link for every link in the folder of stable names.
QHash<QString, QString> stableNamesOnThisSystem()
{
    QHash<QString, QString> names;
#ifdef Q_OS_LINUX
    const QDir folder(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo &link : folder.entryInfoList(QDir::System | QDir::Files))
        names.insert(link.canonicalFilePath(), link.absoluteFilePath());
#endif
    return names;
}

} // namespace

QList<PortEntry> portEntries(QList<PortRecord> records, const QHash<QString, QString> &stableNames)
{
    std::sort(records.begin(), records.end(),
              [](const PortRecord &a, const PortRecord &b) { return a.portName < b.portName; });
    QList<PortEntry> entries;
    for (const PortRecord &record : records) {
        entries.append(entryOf(record, record.portName, false));
        const QString stable = stableNames.value(record.systemLocation);
        if (!stable.isEmpty())
            entries.append(entryOf(record, stable, true));
    }
    return entries;
}

QString preferredPort(const QList<PortEntry> &entries)
{
    const auto rank = [](const PortEntry &entry) { return int(entry.usb) * 2 + int(entry.stable); };
    const auto best =
        std::max_element(entries.begin(), entries.end(),
                         [&](const PortEntry &a, const PortEntry &b) { return rank(a) < rank(b); });
    return best == entries.end() ? QString() : best->name;
}

QList<PortEntry> systemPortEntries()
{
    QList<PortRecord> records;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        records.append({info.portName(), info.systemLocation(), info.description(),
                        info.manufacturer(), info.serialNumber(), info.hasVendorIdentifier()});
    return portEntries(records, stableNamesOnThisSystem());
}

QString defaultPortName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return preferredPort(systemPortEntries());
#endif
}
