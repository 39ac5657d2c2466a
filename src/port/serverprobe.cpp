#include "serverprobe.h"

#include "networkline.h"

namespace {
// What a connection that was made answers.
constexpr auto kConnected = QAbstractSocket::UnknownSocketError;
} // namespace

ServerProbe::ServerProbe(QObject *parent)
    : QObject(parent)
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(NetworkLine::kConnectTimeoutMs);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { answer(QAbstractSocket::SocketTimeoutError); });
    connect(&m_socket, &QTcpSocket::connected, this, [this] { answer(kConnected); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &ServerProbe::answer);
}

void ServerProbe::ask(const QString &portName)
{
    cancel();
    m_portName = portName;
    m_asking = true;
    m_deadline.start();
    const LineAddress address = lineAddress(portName);
    m_socket.connectToHost(address.host, address.tcpPort);
}

void ServerProbe::cancel()
{
    m_asking = false;
    m_deadline.stop();
    m_socket.abort();
}

void ServerProbe::answer(QAbstractSocket::SocketError error)
{
    if (!isAsking())
        return;
    // A server that serves one client at a time must not find this one in the way.
    cancel();
    if (error == kConnected)
        emit takesConnections();
    else
        emit takesNone(NetworkLine::connectFailure(error, m_portName, lineAddress(m_portName)));
}
