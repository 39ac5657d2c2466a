#pragma once

#include "comportnegotiation.h"
#include "lineaddress.h"
#include "linetransport.h"
#include "telnetfilter.h"

#include <QAbstractSocket>

#include <optional>

class QTcpSocket;

// A serial server reached over TCP: raw (bytes only, at the server's speed) or Telnet with the
// COM-PORT option (speed and line settings sent over the connection, 0xFF doubled).
class NetworkLine : public LineTransport
{
    Q_OBJECT

public:
    static constexpr int kConnectTimeoutMs = 3000;
    // A server that serves one client at a time closes a second one at once; a raw line waits
    // this long after connecting to tell that from a line in use.
    static constexpr int kRawSettleMs = 100;

    // What the operator is told of a connection to the server that failed with `error`.
    static QString connectFailure(QAbstractSocket::SocketError error, const QString &portName,
                                  const LineAddress &address);

    NetworkLine(const QString &portName, const LineAddress &address, QObject *parent = nullptr);
    ~NetworkLine() override;

    void open(qint32 baudRate) override;
    void close() override;
    void purge(bool input, bool output) override;
    void write(const QByteArray &bytes, int timeoutMs) override;
    int roundTripMs() const override { return m_roundTripMs; }

private:
    bool telnet() const { return m_address.kind == LineAddress::Kind::Rfc2217; }
    void connectToServer();
    void negotiate();
    void settleRawLine();
    // Reads what the socket holds: data is passed on (or dropped), Telnet commands answered.
    void takeIncoming(bool keepData);
    void send(const std::vector<uint8_t> &bytes);
    [[noreturn]] void fail(const QString &what, const QString &hint);
    // A text's %1 and %2 filled with the server's host and TCP port.
    QString atServer(const QString &hint) const { return atServer(hint, m_address); }
    static QString atServer(const QString &hint, const LineAddress &address);
    [[noreturn]] void loseAndThrow();
    void onDisconnected();

    QString m_portName;
    LineAddress m_address;
    QTcpSocket *m_socket;
    TelnetFilter m_filter;
    std::optional<ComPortNegotiation> m_negotiation;
    bool m_open = false; // open and not lost
    int m_roundTripMs = 0;
};
