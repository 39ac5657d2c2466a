#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class LineTransport;

// A line opened only to hear what others say on it: a local serial port or a serial server, at
// the given speed. It has no way to write: nothing it does puts a byte on the line, and DTR and
// RTS stay low. Failures are raised as PortError.
class ListenLine : public QObject
{
    Q_OBJECT

public:
    explicit ListenLine(QObject *parent = nullptr);
    ~ListenLine() override;

    void open(const QString &portName, qint32 baudRate);
    void close();
    bool isOpen() const { return m_transport != nullptr; }

signals:
    void received(const QByteArray &bytes);
    // The line went away; it has been closed.
    void lost(const QString &text);

private:
    void onLost(const QString &text);

    LineTransport *m_transport = nullptr;
};
