#pragma once

#include <QTcpServer>
#include <QTcpSocket>

// A listener on 127.0.0.1 that takes no connection: its queue of one is filled at once, so a
// connect to it is never answered, as to a host that is off (which no test can count on finding).
class UnansweringServer
{
public:
    bool listen(quint16 tcpPort = 0)
    {
        m_server.setListenBacklogSize(0);
        if (!m_server.listen(QHostAddress::LocalHost, tcpPort))
            return false;
        m_server.pauseAccepting();
        m_filler.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        return m_filler.waitForConnected(5000);
    }
    quint16 tcpPort() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QTcpSocket m_filler;
};
