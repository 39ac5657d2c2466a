/*
 * Runs a blocking GET: it builds an uncached request, streams the reply through a bounded read
 * buffer into the caller's sink, and spins a local event loop until the reply finishes or the
 * worker's wait is stopped. Three lambdas share the call's locals: drain copies and counts bytes,
 * cut marks the transfer incomplete and aborts it, and arm sets the total deadline. fetchBytes and
 * FetchUrlText wrap download with an in-memory buffer and one fixed time.
 */
#include "httpclient.h"

#include "workerwait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {
const QByteArray kUserAgent = QByteArrayLiteral("Pultimo-485 update check");
// What the reply may hold before the socket is left unread; keeps a fast server's data on the
// wire instead of in memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;

QNetworkRequest makeRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setTransferTimeout(HttpClient::kSilenceTimeoutMs);
    return request;
}
} // namespace

HttpClient::HttpClient(WorkerWait &wait, QObject *parent)
    : QObject(parent)
    , m_wait(wait)
{}

bool HttpClient::download(const QString &url, QIODevice &sink, qint64 maxBytes,
                          const TimeForSize &timeFor)
{
    if (m_wait.isStopped())
        return false;
    bool complete = true;
    qint64 received = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer deadline;
    deadline.setSingleShot(true);

    // Every connection below has the reply as sender or receiver, so deleting it on return ends
    // them before the captured locals go out of scope.
    const std::unique_ptr<QNetworkReply> reply(m_manager.get(makeRequest(url)));
    reply->setReadBufferSize(kReadBufferBytes);
    // complete turns false before the abort, so drain stops writing and the result is false
    // whatever error the abort leaves.
    const auto cut = [&] {
        complete = false;
        reply->abort();
    };
    // The deadline counts from the start of the call: 20000 ms allowed with 3000 ms elapsed arms
    // 17000 ms; a spent budget arms 0 and fires at the next turn of the loop.
    const auto arm = [&](qint64 size) {
        deadline.start(std::max<qint64>(0, timeFor(size).count() - clock.elapsed()));
    };
    // The chunk that pushes received past maxBytes is cut before it is written, so the sink never
    // holds more than maxBytes.
    const auto drain = [&] {
        while (complete && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kReadBufferBytes);
            received += chunk.size();
            if (received > maxBytes || sink.write(chunk) != chunk.size())
                cut();
        }
    };
    connect(&deadline, &QTimer::timeout, reply.get(), cut);
    connect(reply.get(), &QNetworkReply::readyRead, this, drain);
    // An announced length over the limit ends the transfer before its body; one within it sets
    // the time the transfer may take.
    connect(reply.get(), &QNetworkReply::metaDataChanged, this, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        if (length.toLongLong() > maxBytes)
            cut();
        else
            arm(length.toLongLong());
    });
    arm(maxBytes);

    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished skips the loop; a stop aborts it and returns false without
    // draining.
    if (!reply->isFinished() && m_wait.exec(loop) == WorkerWait::kStopped) {
        reply->abort();
        return false;
    }
    // Takes bytes that came with the finish and were not read inside the loop.
    drain();
    return complete && reply->error() == QNetworkReply::NoError;
}

QByteArray HttpClient::fetchBytes(const QString &url, qint64 maxBytes,
                                  std::chrono::milliseconds time)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool fetched = download(url, buffer, maxBytes, [time](qint64) { return time; });
    return fetched ? buffer.data() : QByteArray();
}

QString HttpClient::FetchUrlText(const QString &url, qint64 maxBytes,
                                 std::chrono::milliseconds time)
{
    return QString::fromUtf8(fetchBytes(url, maxBytes, time));
}
