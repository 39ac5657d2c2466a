#pragma once

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

// A port on 127.0.0.1 where a connect neither succeeds nor fails: the listening socket's queue is
// full and never taken from, so the system drops further connection requests and the client
// waits, as with a host that does not answer.
class SilentPort
{
public:
    SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;

    quint16 port() const { return m_listener.serverPort(); }

private:
    QTcpServer m_listener;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};
