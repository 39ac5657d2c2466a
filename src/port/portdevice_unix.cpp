#include "portdevice.h"

#include <QFileInfo>

#include <unistd.h>

QString devicePath(const QString &portName)
{
    // As the serial port itself reads a name: a path from the root or from here, else under /dev.
    const bool path = portName.startsWith(QLatin1Char('/')) || portName.startsWith(u"./") ||
                      portName.startsWith(u"../");
    return path || portName.isEmpty() ? portName : QStringLiteral("/dev/") + portName;
}

bool deviceExists(const QString &portName)
{
    const QString path = devicePath(portName);
    return !path.isEmpty() && QFileInfo::exists(path);
}

DeviceFacts deviceFacts(const QString &portName)
{
    DeviceFacts facts;
    facts.path = devicePath(portName);
    facts.exists = deviceExists(portName);
    if (facts.exists) {
        const QByteArray native = QFile::encodeName(facts.path);
        facts.accessible = ::access(native.constData(), R_OK | W_OK) == 0;
        facts.group = QFileInfo(QFileInfo(facts.path).canonicalFilePath()).group();
    }
    return facts;
}
