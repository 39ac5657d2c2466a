#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <optional>

class QTcpSocket;

// A minimal HTTP/1.1 server on 127.0.0.1 with its own thread, so that it answers even while the
// test's main thread is busy or blocked. One request per connection; unknown paths get 404.
class LocalHttpServer : public QThread
{
public:
    LocalHttpServer();
    ~LocalHttpServer() override;

    // delayMs: how long the server waits before it answers.
    void setRoute(const QString &path, const QByteArray &body, int delayMs = 0);
    // A body made up as it is sent: start, then digits up to size bytes in all, or for ever when
    // size < 0; as fast as the client takes it, or one digit every dripMs. Its length is
    // announced when announced is set and the size is known.
    struct Generated
    {
        qint64 size = -1;
        int dripMs = 0;
        bool announced = true;
        QByteArray start;
    };
    void setGeneratedRoute(const QString &path, const Generated &body);
    void setRedirect(const QString &path, const QString &target);

    QString webHost() const; // "http://127.0.0.1:<port>"
    quint16 port() const { return m_port; }
    // The paths requested so far, in order.
    QStringList requests() const;

protected:
    void run() override;

private:
    struct Route
    {
        QByteArray response;
        int delayMs = 0;
        std::optional<Generated> generated = std::nullopt;
    };

    void serve(QTcpSocket *socket);
    static void sendGenerated(QTcpSocket *socket, const Generated &body);
    Route routeFor(const QByteArray &head);

    mutable QMutex m_mutex;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
    quint16 m_port = 0;
    QSemaphore m_ready;
};
