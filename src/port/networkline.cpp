/*
 * Drives a TCP connection to a serial server. Open connects within kConnectTimeoutMs, then either
 * runs the RFC 2217 COM-PORT negotiation or waits briefly to see whether a raw server drops the
 * client. On a Telnet line, incoming bytes pass through the filter: its commands are answered by
 * the negotiation and its data is emitted as received. A disconnection counts as a loss only while
 * m_open is set, so lost comes at most once per opening.
 */
#include "networkline.h"

#include "portfailure.h"
#include "porttexts.h"
#include "serialport.h"
#include "tcpacknowledge.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

QByteArray toBytes(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

// Host not found names only the host. A refusal or any other error, a time-out included, names
// both host and port.
QString NetworkLine::connectFailure(QAbstractSocket::SocketError error, const QString &portName,
                                    const LineAddress &address)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return portFailureText(PortTexts::serverNotFound(), portName,
                               PortTexts::serverNotFoundHint().arg(address.host));
    case QAbstractSocket::ConnectionRefusedError:
        return portFailureText(PortTexts::serverRefused(), portName,
                               atServer(PortTexts::serverRefusedHint(), address));
    default:
        return portFailureText(PortTexts::serverSilent(), portName,
                               atServer(PortTexts::serverSilentHint(), address));
    }
}

NetworkLine::NetworkLine(const QString &portName, const LineAddress &address, QObject *parent)
    : LineTransport(parent)
    , m_portName(portName)
    , m_address(address)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { takeIncoming(true); });
    connect(m_socket, &QTcpSocket::disconnected, this, &NetworkLine::onDisconnected);
}

NetworkLine::~NetworkLine()
{
    close();
}

void NetworkLine::open(qint32 baudRate)
{
    // Filter and negotiation start fresh at each open, so a reopen carries no Telnet state from
    // the last connection. A negotiation exists only for rfc2217.
    m_filter = {};
    m_negotiation.reset();
    if (telnet())
        m_negotiation.emplace(uint32_t(baudRate));
    connectToServer();
    if (telnet())
        negotiate();
    else
        settleRawLine();
    // Set only once the whole open has succeeded. A drop during the open is raised there as
    // PortError, not reported through lost.
    m_open = true;
}

void NetworkLine::connectToServer()
{
    QElapsedTimer connecting;
    connecting.start();
    m_socket->connectToHost(m_address.host, m_address.tcpPort);
    if (!m_socket->waitForConnected(kConnectTimeoutMs)) {
        const QString text = connectFailure(m_socket->error(), m_portName, m_address);
        m_socket->abort();
        throw PortError(text);
    }
    // At first the round trip is the connect time, for example 40 ms; negotiate may raise it.
    m_roundTripMs = int(connecting.elapsed());
    // A request is a few bytes: sent at once, not held back to fill a segment.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    acknowledgeAtOnce(*m_socket);
}

void NetworkLine::negotiate()
{
    QElapsedTimer answering;
    answering.start();
    send(m_negotiation->opening());
    const QDeadlineTimer deadline(kConnectTimeoutMs);
    // Each wait returns on data or at the deadline. readyRead feeds takeIncoming, which advances
    // the negotiation.
    while (m_negotiation->progress() == ComPortNegotiation::Progress::Negotiating) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            fail(PortTexts::portTaken(), atServer(PortTexts::portTakenHint()));
        if (deadline.hasExpired())
            fail(PortTexts::serverSilent(), atServer(PortTexts::serverNoComPortHint()));
        m_socket->waitForReadyRead(int(deadline.remainingTime()));
    }
    if (m_negotiation->progress() == ComPortNegotiation::Progress::Refused)
        fail(PortTexts::comPortRefused(), atServer(PortTexts::comPortRefusedHint()));
    // The settings took two exchanges with the server: a fair measure of the way there and back.
    m_roundTripMs = std::max(m_roundTripMs, int(answering.elapsed() / 2));
}

void NetworkLine::settleRawLine()
{
    const QDeadlineTimer deadline(kRawSettleMs);
    // Waits out the whole kRawSettleMs and stops early only if the server drops the connection.
    // Data that arrives meanwhile still goes through takeIncoming.
    while (!deadline.hasExpired() && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->waitForReadyRead(int(deadline.remainingTime()));
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        fail(PortTexts::portTaken(), atServer(PortTexts::portTakenHint()));
}

void NetworkLine::close()
{
    // Cleared first: the disconnection that follows is no loss.
    m_open = false;
    m_socket->abort();
}

void NetworkLine::purge(bool input, bool output)
{
    // Input already in the socket is read and dropped. On Telnet its commands are still answered.
    if (input)
        takeIncoming(false);
    // Only rfc2217 can ask the server to purge its own queues; a raw line drops only the local
    // input.
    if (telnet())
        send(ComPortNegotiation::purge(input, output));
}

void NetworkLine::write(const QByteArray &bytes, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    // Telnet data has its 0xFF bytes doubled, so the stream can be longer than bytes.
    const QByteArray stream =
        telnet() ? toBytes(Telnet::escaped(data, size_t(bytes.size()))) : bytes;
    if (m_socket->state() != QAbstractSocket::ConnectedState ||
        m_socket->write(stream) != stream.size())
        loseAndThrow();
    m_socket->flush();
    // Waits until the socket's buffer is empty or the deadline passes. A socket that is still
    // connected after a time-out raises plain PortError, not a loss.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(deadline.remainingTime()))) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                loseAndThrow();
            throw PortError(PortTexts::writeFailed());
        }
    }
}

void NetworkLine::takeIncoming(bool keepData)
{
    const QByteArray bytes = m_socket->readAll();
    acknowledgeAtOnce(*m_socket);
    if (bytes.isEmpty())
        return;
    if (!telnet()) {
        // keepData is false on the purge path, where raw bytes are dropped.
        if (keepData)
            emit received(bytes);
        return;
    }
    TelnetFilter::Output output;
    m_filter.feed(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()),
                  output);
    for (const TelnetEvent &event : output.events)
        send(m_negotiation->answer(event));
    if (keepData && !output.data.empty())
        emit received(toBytes(output.data));
}

void NetworkLine::send(const std::vector<uint8_t> &bytes)
{
    if (!bytes.empty())
        m_socket->write(toBytes(bytes));
}

void NetworkLine::fail(const QString &what, const QString &hint)
{
    m_socket->abort();
    throw PortError(portFailureText(what, m_portName, hint));
}

QString NetworkLine::atServer(const QString &hint, const LineAddress &address)
{
    return hint.arg(address.host, QString::number(address.tcpPort));
}

void NetworkLine::loseAndThrow()
{
    // Reports lost first, if the line was open, then throws, in the order LineTransport sets.
    onDisconnected();
    throw PortLostError();
}

void NetworkLine::onDisconnected()
{
    if (!m_open)
        return;
    m_open = false;
    emit lost(atServer(PortTexts::connectionLost()));
}
