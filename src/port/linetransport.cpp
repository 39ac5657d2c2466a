/*
 * Picks the transport by what lineAddress makes of the name, so callers open local ports and
 * serial servers alike. Rfc2217 and RawTcp both land in the default case, and NetworkLine tells
 * them apart by the address.
 */
#include "linetransport.h"

#include "lineaddress.h"
#include "networkline.h"
#include "portfailure.h"
#include "porttexts.h"
#include "serialline.h"
#include "serialport.h"

LineTransport *transportFor(const QString &portName, QObject *parent)
{
    const LineAddress address = lineAddress(portName);
    switch (address.kind) {
    case LineAddress::Kind::Serial:
        return new SerialLine(portName, parent);
    case LineAddress::Kind::Invalid:
        throw PortError(portFailureText(PortTexts::badNetworkPort(), portName,
                                        PortTexts::badNetworkPortHint()));
    default:
        return new NetworkLine(portName, address, parent);
    }
}
