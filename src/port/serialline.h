#pragma once

#include "linetransport.h"

#include <QString>

class QSerialPort;

// A local serial port: 8N1, no flow control, DTR and RTS on.
class SerialLine : public LineTransport
{
    Q_OBJECT

public:
    SerialLine(const QString &portName, QObject *parent = nullptr);
    ~SerialLine() override;

    void open(qint32 baudRate) override;
    void close() override;
    void purge(bool input, bool output) override;
    void write(const QByteArray &bytes, int timeoutMs) override;

private:
    // Writes what the terminal takes at once, past QSerialPort; returns the bytes written.
    qsizetype writeDirectly(const QByteArray &bytes);
    // Throws PortLostError when the device hung up (the loss then follows), else PortError(text).
    [[noreturn]] void failOrLose(const QString &text);
    void onReadyRead();
    void resumeReading();
    void onLineFailed();
    void loseLine();

    QString m_portName;
    QSerialPort *m_port;
    bool m_open = false; // open and not lost
    int m_readErrorsWithoutData = 0;
};
