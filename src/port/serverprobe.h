#pragma once

#include "lineaddress.h"

#include <QTcpSocket>
#include <QTimer>

// Asks a serial server whether it takes connections, without waiting for the answer: a host that
// does not answer (3 s to tell) holds up nothing meanwhile. The connection is dropped as soon as
// it is made; the port then opens one of its own.
class ServerProbe : public QObject
{
    Q_OBJECT

public:
    explicit ServerProbe(QObject *parent = nullptr);

    // Asks the server a network port name stands for; a question still open is dropped.
    void ask(const QString &portName);
    // Nothing is told of a question dropped.
    void cancel();
    bool isAsking() const { return m_asking; }

signals:
    void takesConnections();
    // The text is what opening the port would have said.
    void takesNone(const QString &text);

private:
    void answer(QAbstractSocket::SocketError error);

    QString m_portName;
    bool m_asking = false;
    QTcpSocket m_socket;
    QTimer m_deadline;
};
