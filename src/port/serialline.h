#pragma once

#include "linetransport.h"

#include <QString>

#ifdef Q_OS_WIN
#include <atomic>
#include <mutex>
#include <thread>
#else
class QSerialPort;
#endif

// A local serial port: 8N1, no flow control, DTR and RTS on. Unix: over QSerialPort. Windows: over
// the system's own calls, read by a thread of its own, so that nothing rests on the port's event
// wait, which Wine ends at once for a device without modem lines (a pseudo-terminal).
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
    // Throws PortLostError when the device is gone (the loss then follows), else PortError(text).
    [[noreturn]] void failOrLose(const QString &text);
    void loseLine();

    QString m_portName;
    bool m_open = false; // open and not lost
#ifdef Q_OS_WIN
    void configure(qint32 baudRate);
    void readUntilStopped();
    // From the reader's thread: the purges done when a read has ended, and its bytes.
    int readingGeneration();
    void deliver(const QByteArray &bytes, int generation);
    void readFailed(unsigned long error);

    void *m_handle = nullptr;
    void *m_stopReading = nullptr; // an event the reader waits on beside its read
    std::thread m_reader;
    // Counts purges and opens: bytes read before one are not delivered after it.
    std::atomic<int> m_generation = 0;
    std::mutex m_purging;
    int m_readErrorsWithoutData = 0;
#else
    // Writes what the terminal takes at once, past QSerialPort; returns the bytes written.
    qsizetype writeDirectly(const QByteArray &bytes);
    void onReadyRead();
    void resumeReading();
    void onLineFailed();

    QSerialPort *m_port;
    int m_readErrorsWithoutData = 0;
#endif
};
