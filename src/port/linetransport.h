#pragma once

#include <QByteArray>
#include <QObject>

// How bytes reach the line: a local serial port or a serial server over TCP. The port class keeps
// the receive queue and the state above it; a transport only moves bytes. Failures are raised as
// PortError; one that means the line is gone reports lost() before it raises PortLostError.
class LineTransport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether DTR and RTS go on at the open. A line opened only to hear it keeps them low: an
    // adapter that switches its RS-485 driver by RTS then stays off the bus.
    void setModemLinesOn(bool on) { m_modemLinesOn = on; }
    bool modemLinesOn() const { return m_modemLinesOn; }

    // Opens at the given speed, 8N1, DTR and RTS as set (where the line has them).
    virtual void open(qint32 baudRate) = 0;
    // Safe to call when not open.
    virtual void close() = 0;
    // Drops what waits to be read (input) or to be sent (output), here and at the far end.
    virtual void purge(bool input, bool output) = 0;
    // Returns once the bytes are on their way; bounded in time.
    virtual void write(const QByteArray &bytes, int timeoutMs) = 0;
    // The round trip of the connection measured at the open; 0 for a local port.
    virtual int roundTripMs() const { return 0; }

signals:
    void received(const QByteArray &bytes);
    // The line went away (adapter pulled, connection dropped). Possibly from inside a call of
    // this transport: whoever handles it closes it later, from the event loop.
    void lost(const QString &text);

private:
    bool m_modemLinesOn = true;
};

// The transport a port name stands for; raises PortError for a network name without a usable host
// and port.
LineTransport *transportFor(const QString &portName, QObject *parent);
