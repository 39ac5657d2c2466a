/*
 * Serves canned HTTP replies from a thread of its own. The constructor blocks until `run()` has
 * bound a port, and the route setters and `requests()` share `m_routes` and `m_requests` with that
 * thread under `m_mutex`. Each accepted socket gathers its request head, `routeFor` logs the path
 * and picks a route, and the reply is either a prebuilt response, sent after the route's delay, or
 * a body produced by `sendGenerated` as the client reads it.
 */
#include "localhttpserver.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// Size of each generated write; at most four chunks (256 KiB) are queued on a socket at once.
constexpr qint64 kChunk = 64 * 1024;

QByteArray response(const QByteArray &status, const QByteArray &headers, const QByteArray &body)
{
    // Builds the whole reply with its Content-Length, and closes the connection, so a client reads
    // to the end of the body.
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}
} // namespace

LocalHttpServer::LocalHttpServer()
{
    start();
    // Waits for `run()` to release the semaphore, so `m_port` and `webHost()` are valid once the
    // constructor returns.
    m_ready.acquire();
}

LocalHttpServer::~LocalHttpServer()
{
    // Ends `exec()` in `run()`; `wait()` then lets the QTcpServer on that stack be destroyed in
    // its own thread.
    quit();
    wait();
}

void LocalHttpServer::setRoute(const QString &path, const QByteArray &body, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, {response("200 OK", {}, body), delayMs});
}

void LocalHttpServer::setGeneratedRoute(const QString &path, const Generated &body)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, {{}, 0, body});
}

void LocalHttpServer::setRedirect(const QString &path, const QString &target)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, {response("302 Found", "Location: " + target.toUtf8() + "\r\n", {})});
}

QString LocalHttpServer::webHost() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QStringList LocalHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void LocalHttpServer::run()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    m_port = server.serverPort();
    // The server lives in this thread, so sockets and all lambdas using them as context run here,
    // not in the caller's thread.
    connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            serve(socket);
    });
    m_ready.release();
    exec();
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
        // Checked before appending: once a head was already complete, later data is ignored, so
        // one connection is routed only once.
        const bool complete = head->contains("\r\n\r\n");
        head->append(socket->readAll());
        if (complete || !head->contains("\r\n\r\n"))
            return;
        const Route route = routeFor(*head);
        if (route.generated)
            return sendGenerated(socket, *route.generated);
        // The socket is the context, so a reply whose client has gone away by the end of the delay
        // is never sent.
        QTimer::singleShot(route.delayMs, Qt::PreciseTimer, socket, [socket, route] {
            socket->write(route.response);
            socket->disconnectFromHost();
        });
    });
}

LocalHttpServer::Route LocalHttpServer::routeFor(const QByteArray &head)
{
    // Takes the second space-separated word of the request line, e.g. "/page" from "GET /page
    // HTTP/1.1"; a head with no space gives an empty path, which gets the 404.
    const QString path = QString::fromUtf8(head.split(' ').value(1));
    QMutexLocker lock(&m_mutex);
    m_requests << path;
    return m_routes.value(path, {response("404 Not Found", {}, "not here")});
}

void LocalHttpServer::sendGenerated(QTcpSocket *socket, const Generated &body)
{
    // A body of unknown size (size < 0) never gets a Content-Length.
    const QByteArray length = body.announced && body.size >= 0
                                  ? "Content-Length: " + QByteArray::number(body.size) + "\r\n"
                                  : QByteArray();
    socket->write("HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n" + body.start);
    // Drip mode ignores size and never disconnects from this side; the timer, a child of the
    // socket, ends when the socket is deleted after the client disconnects.
    if (body.dripMs > 0) {
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("7"); });
        drip->start(body.dripMs);
        return;
    }
    // Written as the client takes it, so that a huge body never sits in memory here either.
    auto sent = std::make_shared<qint64>(body.start.size());
    const qint64 size = body.size;
    const auto more = [socket, size, sent] {
        // The start counts toward size: with a 10-byte start and size 100, `*sent` begins at 10
        // and one 90-byte chunk follows.
        while (socket->bytesToWrite() < 4 * kChunk && (size < 0 || *sent < size)) {
            const qint64 chunk = size < 0 ? kChunk : std::min(kChunk, size - *sent);
            socket->write(QByteArray(chunk, '7'));
            *sent += chunk;
        }
        // An endless body never reaches a negative size, so only a bounded body is closed here.
        if (*sent == size)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}
