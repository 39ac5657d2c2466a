#pragma once

#include "serverprobe.h"

#include <QObject>
#include <QString>
#include <QTimer>

class SerialPort;

// Waits for a lost port to come back and reopens it. It looks for the port's device, or asks its
// server, about once a second; the operator choosing another port, or opening one, ends the wait.
class PortWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLookIntervalMs = 1000;

    explicit PortWatcher(SerialPort &port, QObject *parent = nullptr);

    bool isWaiting() const { return m_timer.isActive(); }

signals:
    // The port is still away; the text is for the status line. Once per look.
    void stillAway(const QString &status);
    // The port is open again; the text is for the status line.
    void portBack(const QString &status);

private:
    void startWaiting();
    void look();
    bool stillLost() const;
    // Opens the port again; false while it cannot be opened yet.
    bool reopen();

    SerialPort &m_port;
    QString m_lostName;
    QTimer m_timer;
    ServerProbe m_probe;
};
