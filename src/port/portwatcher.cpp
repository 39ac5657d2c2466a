#include "portwatcher.h"

#include "lineaddress.h"
#include "portfailure.h"
#include "porttexts.h"
#include "serialport.h"

PortWatcher::PortWatcher(SerialPort &port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    m_timer.setObjectName(QStringLiteral("PortWatchTimer"));
    m_timer.setInterval(kLookIntervalMs);
    connect(&m_port, &SerialPort::portLost, this, &PortWatcher::startWaiting);
    connect(&m_timer, &QTimer::timeout, this, &PortWatcher::look);
    connect(&m_probe, &ServerProbe::takesConnections, this, [this] {
        if (m_timer.isActive() && stillLost())
            reopen();
    });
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
    if (!stillLost()) {
        m_timer.stop();
        return;
    }
    // Asking first keeps a look cheap while the line is away: the file system for a device, the
    // server without waiting for its answer (a host that does not answer takes 3 s to tell).
    const LineAddress address = lineAddress(m_lostName);
    if (address.isNetwork()) {
        if (!m_probe.isAsking())
            m_probe.ask(m_lostName);
    } else if (deviceExists(m_lostName) && reopen()) {
        return;
    }
    emit stillAway(PortTexts::awaitingPort().arg(m_lostName));
}

bool PortWatcher::stillLost() const
{
    return !m_port.isOpen() && m_port.port() == m_lostName;
}

bool PortWatcher::reopen()
{
    try {
        m_port.Open();
    } catch (const PortError &) {
        // Not ready yet (a device node appears before it may be opened): the next look.
        return false;
    }
    m_timer.stop();
    emit portBack(PortTexts::portBack().arg(m_lostName));
    return true;
}
