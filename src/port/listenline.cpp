/*
 * Wraps a transport that is opened with DTR and RTS low and passes its received bytes on. Each
 * open replaces any earlier transport, and a loss closes the line before lost is emitted again.
 */
#include "listenline.h"

#include "linetransport.h"

#include <QScopeGuard>

ListenLine::ListenLine(QObject *parent)
    : QObject(parent)
{}

ListenLine::~ListenLine()
{
    close();
}

void ListenLine::open(const QString &portName, qint32 baudRate)
{
    close();
    m_transport = transportFor(portName, this);
    // If the open throws, the guard closes the half-built transport, so isOpen stays false.
    auto closeOnFailure = qScopeGuard([this] { close(); });
    m_transport->setModemLinesOn(false);
    connect(m_transport, &LineTransport::received, this, &ListenLine::received);
    connect(m_transport, &LineTransport::lost, this, &ListenLine::onLost);
    m_transport->open(baudRate);
    closeOnFailure.dismiss();
}

void ListenLine::close()
{
    if (!m_transport)
        return;
    m_transport->close();
    // Deleted later: the close may come from inside one of the transport's own signals.
    m_transport->disconnect(this);
    m_transport->deleteLater();
    m_transport = nullptr;
}

void ListenLine::onLost(const QString &text)
{
    close();
    emit lost(text);
}
