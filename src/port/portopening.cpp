/*
 * Splits opening by name. A local or invalid name opens at once; a network name first goes to a
 * ServerProbe, whose answer either opens the port or reports failure. Open errors become failed.
 */
#include "portopening.h"

#include "lineaddress.h"
#include "portfailure.h"
#include "porttexts.h"
#include "serialport.h"

PortOpening::PortOpening(SerialPort &port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    connect(&m_probe, &ServerProbe::takesConnections, this, &PortOpening::openNow);
    connect(&m_probe, &ServerProbe::takesNone, this, &PortOpening::failed);
}

void PortOpening::start()
{
    const LineAddress address = lineAddress(m_port.port());
    // A name without a usable server opens at once, to say what is wrong with it.
    if (!address.isNetwork() || address.kind == LineAddress::Kind::Invalid) {
        // Cancels any probe still running, so it cannot open the port a second time.
        cancel();
        openNow();
        return;
    }
    m_probe.ask(m_port.port());
    emit connecting(PortTexts::connecting().arg(m_port.port()));
}

void PortOpening::cancel()
{
    m_probe.cancel();
}

void PortOpening::openNow()
{
    try {
        m_port.Open();
    } catch (const PortError &error) {
        emit failed(error.text());
    }
}
