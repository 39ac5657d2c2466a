/*
 * Sets the socket's acknowledgement frequency to one through WSAIoctl, so each segment received is
 * acknowledged at once; the result of the call is ignored.
 */
#include "tcpacknowledge.h"

#include <QTcpSocket>

#include <winsock2.h>

// Windows 10 1709 and later: acknowledge every segment.
#ifndef SIO_TCP_SET_ACK_FREQUENCY
#define SIO_TCP_SET_ACK_FREQUENCY _WSAIOW(IOC_VENDOR, 23)
#endif

void acknowledgeAtOnce(const QTcpSocket &socket)
{
    DWORD frequency = 1;
    DWORD returned = 0;
    ::WSAIoctl(SOCKET(socket.socketDescriptor()), SIO_TCP_SET_ACK_FREQUENCY, &frequency,
               sizeof frequency, nullptr, 0, &returned, nullptr, nullptr);
}
