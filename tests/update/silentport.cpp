#include "silentport.h"

#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// More than a queue of length 0 holds.
constexpr int kFillers = 3;

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}
} // namespace

SilentPort::SilentPort()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("SilentPort: no listening socket");
    m_port = ntohs(address.sin_port);
    for (int i = 0; i < kFillers; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in target = loopback(m_port);
        ::connect(filler, reinterpret_cast<const sockaddr *>(&target), sizeof target);
        m_fillers.push_back(filler);
    }
    // The handshakes of the fillers complete in the kernel shortly after.
    QThread::msleep(100);
}

SilentPort::~SilentPort()
{
    for (const int filler : m_fillers)
        ::close(filler);
    ::close(m_listener);
}
