#include "portfailure.h"

#include "porttexts.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Groups that are only root's own: membership is no advice worth giving.
bool isPrivateGroup(const QString &group)
{
    return group.isEmpty() || group == QLatin1String("root");
}

QString accessHint(const DeviceFacts &facts)
{
    if (isPrivateGroup(facts.group))
        return PortTexts::askForAccessHint().arg(facts.path);
    return PortTexts::joinGroupHint().arg(facts.path, facts.group);
}

} // namespace

QString portFailureText(const QString &what, const QString &portName, const QString &hint)
{
    return what + QLatin1Char('\n') + PortTexts::portLine().arg(portName) + QLatin1Char('\n') +
           hint;
}

QString devicePath(const QString &portName)
{
#ifdef Q_OS_UNIX
    // As the serial port itself reads a name: a path from the root or from here, else under /dev.
    const bool path = portName.startsWith(QLatin1Char('/')) || portName.startsWith(u"./") ||
                      portName.startsWith(u"../");
    return path || portName.isEmpty() ? portName : QStringLiteral("/dev/") + portName;
#else
    return portName;
#endif
}

DeviceFacts deviceFacts(const QString &portName)
{
    DeviceFacts facts;
    facts.path = devicePath(portName);
    const QFileInfo info(facts.path);
    facts.exists = !facts.path.isEmpty() && info.exists();
#ifdef Q_OS_UNIX
    if (facts.exists) {
        const QByteArray native = QFile::encodeName(facts.path);
        facts.accessible = ::access(native.constData(), R_OK | W_OK) == 0;
        facts.group = QFileInfo(info.canonicalFilePath()).group();
    }
#endif
    return facts;
}

QString openFailureText(QSerialPort::SerialPortError error, const QString &portName,
                        const DeviceFacts &facts)
{
    if (portName.isEmpty())
        return PortTexts::notFound() + QLatin1Char('\n') + PortTexts::noPortHint();
    if (!facts.exists || error == QSerialPort::DeviceNotFoundError)
        return portFailureText(PortTexts::notFound(), portName,
                               PortTexts::missingHint().arg(facts.path));
    switch (error) {
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        // The system refuses a device in use and a device the user may not touch alike.
        if (!facts.accessible)
            return portFailureText(PortTexts::noAccess(), portName, accessHint(facts));
        return portFailureText(PortTexts::busy(), portName, PortTexts::busyHint());
    case QSerialPort::UnsupportedOperationError:
        return portFailureText(PortTexts::lineSettingsFailed(), portName,
                               PortTexts::notSerialHint().arg(facts.path));
    default:
        return portFailureText(PortTexts::notFound(), portName,
                               PortTexts::refusedHint().arg(facts.path));
    }
}
