#include "silentport.h"

#include <QThread>

namespace {
// More than a queue of length 0 holds.
constexpr int kFillers = 3;
} // namespace

SilentPort::SilentPort()
{
    m_listener.setListenBacklogSize(0);
    if (!m_listener.listen(QHostAddress::LocalHost))
        qFatal("SilentPort: no listening socket");
    // Nothing is ever accepted: the queue stays as the fillers leave it.
    m_listener.pauseAccepting();
    for (int i = 0; i < kFillers; ++i) {
        m_fillers.push_back(std::make_unique<QTcpSocket>());
        m_fillers.back()->connectToHost(QHostAddress::LocalHost, port());
    }
    // The handshakes of the fillers complete in the kernel shortly after.
    QThread::msleep(100);
}
