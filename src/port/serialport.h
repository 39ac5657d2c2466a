#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

class QSerialPort;

// A failure of the serial port, carrying the port's own operator-facing text.
class PortError : public std::runtime_error
{
public:
    explicit PortError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A port operation that failed because the port is being lost (its device hung up). The loss is
// told once, by SerialPort::portLost; this failure needs no word of its own.
class PortLostError : public PortError
{
public:
    PortLostError();
};

// The program's serial port: fixed 8N1 line settings, DTR and RTS on, no flow control. Bytes
// received are kept in an own queue that InBufCount and Read may use from any thread; everything
// else, and the QSerialPort inside, belongs to the thread that owns this object (the main thread).
// Failures are raised as PortError.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    // Bytes the receive queue holds at most; beyond it the oldest are dropped.
    static constexpr int kReceiveQueueBytes = 2048;

    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // Name and speed can be changed only while the port is closed.
    void setPort(const QString &name);
    QString port() const;
    void setBaudRate(qint32 baudRate);
    qint32 baudRate() const;

    void Open(); // does nothing when already open
    void Close();
    bool isOpen() const;

    void ClearBuffer(bool input, bool output);
    void Write(const uint8_t *data, int count);

    // Thread-safe.
    int InBufCount() const;
    int Read(uint8_t *buffer, int count);
    // The first `count` bytes waiting (fewer when fewer wait), left in the queue.
    QByteArray peek(int count) const;

    // The system's serial ports, sorted by name; raises PortError when they cannot be listed.
    static void EnumComPorts(QStringList &list);

signals:
    // Bytes were added to the receive queue; count is the number now waiting. Delivered on the
    // owner's thread, never from inside one of this class's own calls.
    void rxChar(int count);
    // The open port went away (adapter pulled out): it has been closed; emitted once per loss.
    void portLost(const QString &text);

private:
    // Lost: the device went away; the port is still to be closed and the loss reported.
    enum class State { Closed, Open, Lost };

    void requireOpen() const;
    // Writes what the terminal takes at once, past QSerialPort; returns the bytes written.
    int writeDirectly(const uint8_t *data, int count);
    // Throws PortLostError when the device hung up (the loss then follows), else PortError(text).
    [[noreturn]] void failOrLose(const QString &text);
    void beginLoss();
    void refuseWhileOpen() const;
    void closePort();
    void onReadyRead();
    void resumeReading();
    void onLineFailed();
    void dropLostPort();
    void notifyReceived();

    QSerialPort *m_port;
    QString m_portName;
    qint32 m_baudRate = 9600;
    State m_state = State::Closed;
    bool m_rxNotifyQueued = false;
    bool m_writing = false;
    int m_readErrorsWithoutData = 0;

    mutable QMutex m_rxMutex;
    QByteArray m_rx; // guarded by m_rxMutex
};
