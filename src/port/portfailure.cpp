/*
 * Builds the operator's three-line failure texts. For a failed open it picks the short text and
 * hint from Qt's error and the device facts: first it checks for an empty name, then a missing
 * device, then the kind of error.
 */
#include "portfailure.h"

#include "porttexts.h"

namespace {

// Groups that are only root's own: membership is no advice worth giving.
bool isPrivateGroup(const QString &group)
{
    // For root or an unknown group, joining it is no advice, so accessHint asks for an
    // administrator instead.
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

QString openFailureText(QSerialPort::SerialPortError error, const QString &portName,
                        const DeviceFacts &facts)
{
    if (portName.isEmpty())
        return PortTexts::notFound() + QLatin1Char('\n') + PortTexts::noPortHint();
    // A missing device wins over whatever error Qt reported.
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
