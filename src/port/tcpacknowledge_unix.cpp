/*
 * Sets TCP_QUICKACK on the socket where the platform defines it; elsewhere nothing is done, and
 * the call's result is ignored.
 */
#include "tcpacknowledge.h"

#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

void acknowledgeAtOnce(const QTcpSocket &socket)
{
#ifdef TCP_QUICKACK
    const int on = 1;
    ::setsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}
