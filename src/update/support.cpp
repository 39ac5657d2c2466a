/*
 * Blocking network probes for the update worker: a name lookup keeping the first IPv4 address, and
 * a reachability test on top of it. PingHost resolves, then tries an unprivileged ICMP echo on
 * Linux, and falls back to a TCP connect only where that socket cannot be made. Each wait is a
 * local event loop run through WorkerWait, so a stop ends it early.
 */
#include "support.h"

#include "workerwait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <optional>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
bool awaitEchoReply(int fd, WorkerWait &wait)
{
    bool answered = false;
    QEventLoop loop;
    QSocketNotifier readable(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        icmphdr reply{};
        // A short datagram or one of another type leaves the loop running; only a full header of
        // type echo reply ends the wait.
        answered = ::recv(fd, &reply, sizeof reply, MSG_DONTWAIT) >= ssize_t(sizeof reply) &&
                   reply.type == ICMP_ECHOREPLY;
        if (answered)
            loop.quit();
    });
    // The result of exec is not needed: answered alone tells whether a reply came before the
    // deadline or a stop.
    wait.exec(loop, QDeadlineTimer(kEchoTimeoutMs));
    return answered;
}

// Nothing when the system refuses an unprivileged ICMP socket (see net.ipv4.ping_group_range).
std::optional<bool> icmpEcho(const QHostAddress &address, WorkerWait &wait)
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
    // A failed send is false, not nothing: the socket existed, so the TCP fallback is not tried.
    const bool answered = sent && awaitEchoReply(fd, wait);
    ::close(fd);
    return answered;
}
#else
std::optional<bool> icmpEcho(const QHostAddress &, WorkerWait &)
{
    return std::nullopt;
}
#endif

bool tcpConnects(const QHostAddress &address, quint16 port, WorkerWait &wait)
{
    QEventLoop loop;
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToHost(address, port);
    // connectToHost may settle at once, connected or back to unconnected on an immediate error;
    // only an attempt still in progress needs the loop.
    if (socket.state() != QAbstractSocket::UnconnectedState &&
        socket.state() != QAbstractSocket::ConnectedState)
        wait.exec(loop, QDeadlineTimer(kEchoTimeoutMs));
    return socket.state() == QAbstractSocket::ConnectedState;
}

} // namespace

QHostAddress ResolveHostIPv4(const QString &hostName, WorkerWait &wait)
{
    QHostAddress found(QHostAddress::AnyIPv4);
    if (wait.isStopped())
        return found;
    bool resolved = false;
    QEventLoop loop;
    // The loop is the receiver: a result that comes after a stop is dropped with it. (Aborting the
    // lookup instead would leak Qt's copy of the callback.)
    QHostInfo::lookupHost(hostName, &loop, [&](const QHostInfo &info) {
        const QList<QHostAddress> addresses = info.addresses();
        for (const QHostAddress &address : addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                found = address;
                break;
            }
        }
        resolved = true;
        loop.quit();
    });
    // The flag covers a callback that has already run by this point; otherwise the loop waits for
    // it.
    if (!resolved)
        wait.exec(loop);
    return found;
}

bool PingHost(const QString &hostName, quint16 tcpPort, WorkerWait &wait)
{
    const QHostAddress address = ResolveHostIPv4(hostName, wait);
    // Catches both a stop and a name with no IPv4 address.
    if (address == QHostAddress(QHostAddress::AnyIPv4))
        return false;
    // An ICMP answer, yes or no, is final; only a missing ICMP socket falls back to TCP.
    if (const std::optional<bool> echoed = icmpEcho(address, wait))
        return *echoed;
    return tcpConnects(address, tcpPort, wait);
}
