#include "portwatcher.h"

#include "lineaddress.h"
#include "portfailure.h"
#include "porttexts.h"
#include "serialport.h"

#include <QFileInfo>

PortWatcher::PortWatcher(SerialPort &port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    m_timer.setObjectName(QStringLiteral("PortWatchTimer"));
    m_timer.setInterval(kLookIntervalMs);
    connect(&m_port, &SerialPort::portLost, this, &PortWatcher::startWaiting);
    connect(&m_timer, &QTimer::timeout, this, &PortWatcher::look);
}

void PortWatcher::startWaiting()
{
    m_lostName = m_port.port();
    m_timer.start();
    emit stillAway(PortTexts::awaitingPort().arg(m_lostName));
}

void PortWatcher::look()
{
    // Opened again by the operator, or another port chosen: nothing left to wait for.
    if (m_port.isOpen() || m_port.port() != m_lostName) {
        m_timer.stop();
        return;
    }
    // Asking the file system first keeps a look cheap while the device is away; a server over
    // the network can only be asked by connecting.
    if (lineAddress(m_lostName).isNetwork() || QFileInfo::exists(devicePath(m_lostName))) {
        try {
            m_port.Open();
            m_timer.stop();
            emit portBack(PortTexts::portBack().arg(m_lostName));
            return;
        } catch (const PortError &) {
            // Not ready yet (a device node appears before it may be opened): the next look.
        }
    }
    emit stillAway(PortTexts::awaitingPort().arg(m_lostName));
}
