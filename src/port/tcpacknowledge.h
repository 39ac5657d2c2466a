#pragma once

class QTcpSocket;

// A server that holds small segments back (Nagle's algorithm, ser2net's default) sends a reply only
// once its previous segment, the answer to the purge say, is acknowledged; acknowledged at once,
// the reply is not held for a delayed acknowledgement (40 ms on Linux, up to 200 ms on Windows).
// Linux turns this off again as it pleases, so it is asked for after every read.
void acknowledgeAtOnce(const QTcpSocket &socket);
