/*
 * Turns the system's serial ports into the entries the operator chooses from, and picks a default.
 * Records are sorted by name. Each one gives an entry under its own name and another for each
 * symbolic link to its device, found on Linux by scanning fixed folders. preferredPort ranks those
 * entries, and portIsMissing checks a configured name against the system.
 */
#include "portlist.h"

#include "lineaddress.h"
#include "portfailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

PortEntry entryOf(const PortRecord &record, const QString &name, bool stable)
{
    return {name, record.description, record.manufacturer, record.serialNumber, record.usb, stable};
}

QMultiHash<QString, QString> stableNamesOnThisSystem()
{
#ifdef Q_OS_LINUX
    // Keyed by canonical device path, so a link is matched to the record whose systemLocation is
    // that path.
    return linksToDevices({QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id"),
                           QStringLiteral("/dev/serial/by-path")});
#else
    return {};
#endif
}

} // namespace

QList<PortEntry> portEntries(QList<PortRecord> records,
                             const QMultiHash<QString, QString> &stableNames)
{
    std::sort(records.begin(), records.end(),
              [](const PortRecord &a, const PortRecord &b) { return a.portName < b.portName; });
    QList<PortEntry> entries;
    for (const PortRecord &record : records) {
        entries.append(entryOf(record, record.portName, false));
        // A multi-hash gives its values in no set order; sorting keeps the list the same from call
        // to call.
        QStringList links = stableNames.values(record.systemLocation);
        links.sort();
        for (const QString &link : std::as_const(links))
            entries.append(entryOf(record, link, true));
    }
    return entries;
}

QMultiHash<QString, QString> linksToDevices(const QStringList &folders)
{
    QMultiHash<QString, QString> links;
    for (const QString &path : folders) {
        const QDir folder(path);
        for (const QFileInfo &entry : folder.entryInfoList(QDir::System | QDir::Files)) {
            // Only symbolic links count, and those whose target starts with /proc/ are skipped. A
            // chain of links is keyed by the device it ends at.
            if (entry.isSymLink() && !entry.symLinkTarget().startsWith(QLatin1String("/proc/")))
                links.insert(entry.canonicalFilePath(), entry.absoluteFilePath());
        }
    }
    return links;
}

QString preferredPort(const QList<PortEntry> &entries)
{
    // USB outweighs stable. A USB port under its own name ranks 2, above a stable link to a
    // non-USB port at 1, and a USB port's stable link ranks 3.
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

bool portIsMissing(const QString &portName)
{
    if (portName.isEmpty())
        return true;
    if (lineAddress(portName).isNetwork())
        return false;
#ifdef Q_OS_WIN
    return QSerialPortInfo(portName).isNull();
#else
    return !deviceFacts(portName).exists;
#endif
}
