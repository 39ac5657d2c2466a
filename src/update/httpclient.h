#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QEventLoop;
class QIODevice;

// Blocking HTTP GET for the update worker: each call runs a local event loop on the calling
// thread until the reply is complete. Every request goes to the server (never the cache),
// follows redirects that do not lower security, and gives up after kTransferTimeoutMs without
// data.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTransferTimeoutMs = 30000;

    explicit HttpClient(QObject *parent = nullptr);

    // Writes the response body into sink. False on a network or HTTP error, a time-out, a failed
    // write or after abort().
    bool download(const QString &url, QIODevice &sink);
    // The response body, or empty when it could not be read in full.
    QByteArray fetchBytes(const QString &url);
    // The response body decoded as UTF-8, or the empty text.
    QString FetchUrlText(const QString &url);

    // Ends the running request and fails every later one. Called from the client's own thread
    // (a queued connection when the stop comes from elsewhere).
    void abort();

private:
    QNetworkAccessManager m_manager;
    QEventLoop *m_loop = nullptr;
    bool m_aborted = false;
};
