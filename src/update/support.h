#pragma once

#include <QHostAddress>
#include <QString>

class WorkerWait;

// Blocking; for the update worker, never the main thread. Each gives up at once when wait is
// stopped.

// The host's first IPv4 address, or 0.0.0.0 when the name does not resolve to one.
QHostAddress ResolveHostIPv4(const QString &hostName, WorkerWait &wait);

// True when the host answers one echo within kEchoTimeoutMs. The echo is ICMP where the system
// lets an unprivileged program send it; elsewhere a completed TCP connect to tcpPort stands in.
// An unresolved name is false at once.
bool PingHost(const QString &hostName, quint16 tcpPort, WorkerWait &wait);

inline constexpr int kEchoTimeoutMs = 5000;
