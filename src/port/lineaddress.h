#pragma once

#include <QString>

// What a port name stands for: a local serial port, or a serial server reached over TCP.
struct LineAddress
{
    enum class Kind {
        Serial,  // a local serial port: the name as it is
        Rfc2217, // rfc2217://HOST:PORT, line settings sent over the connection
        RawTcp,  // tcp://HOST:PORT or socket://HOST:PORT, bytes only, the server's own speed
        Invalid, // a network scheme without a usable host and port
    };

    Kind kind = Kind::Serial;
    QString host;
    quint16 tcpPort = 0;

    bool isNetwork() const { return kind != Kind::Serial; }
    // The speed of the line is the server's own: none the tool sets counts.
    bool speedIsServers() const { return kind == Kind::RawTcp; }
};

LineAddress lineAddress(const QString &portName);

// The name a network line is given from its parts: "rfc2217://HOST:PORT" or "tcp://HOST:PORT".
QString networkPortName(LineAddress::Kind kind, const QString &host, quint16 tcpPort);
