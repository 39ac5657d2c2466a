#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real ser2net on 127.0.0.1, at a free TCP port, in front of a serial device (the simulator's
// pseudo-terminal): the serial server a plant would have in its cabinet.
class Ser2NetServer
{
public:
    enum class Mode { Rfc2217, Raw };
    // Whether the server holds a small segment back until the last one is acknowledged (Nagle's
    // algorithm, ser2net's default) or sends at once.
    enum class Segments { Held, AtOnce };

    Ser2NetServer() = default;
    ~Ser2NetServer();
    Ser2NetServer(const Ser2NetServer &) = delete;
    Ser2NetServer &operator=(const Ser2NetServer &) = delete;

    // Writes the configuration and starts the server with the device at `baud`, 8N1; returns
    // once it listens, or false (with errorString()).
    bool start(const QString &devicePath, Mode mode, int baud = 9600,
               Segments segments = Segments::Held);
    // Killed, as a crashed or powered-off server: its connections drop without a word.
    void kill();
    // Started again on the same TCP port.
    bool restart();

    // The port as the tool is given it: rfc2217://127.0.0.1:N or tcp://127.0.0.1:N.
    QString portName() const;
    quint16 tcpPort() const { return m_tcpPort; }
    QString errorString() const { return m_error; }

private:
    bool launch();
    bool waitUntilListening();

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_devicePath;
    Mode m_mode = Mode::Rfc2217;
    int m_baud = 9600;
    Segments m_segments = Segments::Held;
    quint16 m_tcpPort = 0;
    QString m_error;
};

// Whether something listens on 127.0.0.1 at this TCP port, asked of the system without connecting
// (a connection would take the serial server's line).
bool listeningOnLoopback(quint16 tcpPort);
