#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QIODevice;
class WorkerWait;

// Blocking HTTP GET for the update worker: each call runs a local event loop on the calling
// thread until the reply is complete. Every request goes to the server (never the cache),
// follows redirects that do not lower security, and is given up after kSilenceTimeoutMs without
// data, past its size limit, past its total time, or when the worker is stopped.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSilenceTimeoutMs = 30000;
    // The total time a transfer may take, given its announced size (or its limit when the server
    // announces none).
    using TimeForSize = std::function<std::chrono::milliseconds(qint64 size)>;

    explicit HttpClient(WorkerWait &wait, QObject *parent = nullptr);

    // Streams the response body into sink, never more than maxBytes of it. False on a network or
    // HTTP error, a time-out, a body over the limit, a failed write or a stop.
    bool download(const QString &url, QIODevice &sink, qint64 maxBytes, const TimeForSize &timeFor);
    // The response body, or empty when it could not be read in full.
    QByteArray fetchBytes(const QString &url, qint64 maxBytes, std::chrono::milliseconds time);
    // The response body decoded as UTF-8, or the empty text.
    QString FetchUrlText(const QString &url, qint64 maxBytes, std::chrono::milliseconds time);

private:
    WorkerWait &m_wait;
    QNetworkAccessManager m_manager;
};
