#pragma once

#include "serverprobe.h"

#include <QObject>

class SerialPort;

// Opens the port without holding up the caller: a local port at once, a serial server's once the
// server is known to take connections (a host that does not answer takes 3 s to tell).
class PortOpening : public QObject
{
    Q_OBJECT

public:
    explicit PortOpening(SerialPort &port, QObject *parent = nullptr);

    // Opens the port as it is named now; an opening still under way is dropped.
    void start();
    void cancel();

signals:
    // The server is being asked; the text is for the status line.
    void connecting(const QString &status);
    // The text says what failed, as opening the port says it.
    void failed(const QString &text);

private:
    void openNow();

    SerialPort &m_port;
    ServerProbe m_probe;
};
