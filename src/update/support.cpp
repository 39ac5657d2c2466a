#include "support.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QTcpSocket>

#include <optional>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
bool awaitEchoReply(int fd, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    pollfd readable{fd, POLLIN, 0};
    while (::poll(&readable, 1, int(deadline.remainingTime())) > 0) {
        icmphdr reply{};
        if (::recv(fd, &reply, sizeof reply, 0) >= ssize_t(sizeof reply) &&
            reply.type == ICMP_ECHOREPLY)
            return true;
    }
    return false;
}

// Nothing when the system refuses an unprivileged ICMP socket (see net.ipv4.ping_group_range).
std::optional<bool> icmpEcho(const QHostAddress &address, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address.toIPv4Address());
    // The kernel fills in the identifier and the checksum of a ping socket's request.
    icmphdr request{};
    request.type = ICMP_ECHO;
    request.un.echo.sequence = htons(1);
    const bool sent =
        ::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&target),
                 sizeof target) == ssize_t(sizeof request);
    const bool answered = sent && awaitEchoReply(fd, timeoutMs);
    ::close(fd);
    return answered;
}
#else
std::optional<bool> icmpEcho(const QHostAddress &, int)
{
    return std::nullopt;
}
#endif

bool tcpConnects(const QHostAddress &address, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    return socket.waitForConnected(timeoutMs);
}

} // namespace

QHostAddress ResolveHostIPv4(const QString &hostName)
{
    const QList<QHostAddress> addresses = QHostInfo::fromName(hostName).addresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    return QHostAddress(QHostAddress::AnyIPv4);
}

bool PingHost(const QString &hostName, quint16 tcpPort)
{
    const QHostAddress address = ResolveHostIPv4(hostName);
    if (address == QHostAddress(QHostAddress::AnyIPv4))
        return false;
    if (const std::optional<bool> echoed = icmpEcho(address, kEchoTimeoutMs))
        return *echoed;
    return tcpConnects(address, tcpPort, kEchoTimeoutMs);
}
