#include "httpclient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {
const QByteArray kUserAgent = QByteArrayLiteral("Pultimo-485 update check");

QNetworkRequest makeRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setTransferTimeout(HttpClient::kTransferTimeoutMs);
    return request;
}
} // namespace

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
{}

bool HttpClient::download(const QString &url, QIODevice &sink)
{
    if (m_aborted)
        return false;
    const std::unique_ptr<QNetworkReply> reply(m_manager.get(makeRequest(url)));
    bool written = true;
    const auto drain = [&] { written = sink.write(reply->readAll()) >= 0 && written; };
    connect(reply.get(), &QNetworkReply::readyRead, this, drain);

    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    m_loop = &loop;
    if (!reply->isFinished())
        loop.exec();
    m_loop = nullptr;

    if (!reply->isFinished()) { // aborted
        reply->abort();
        return false;
    }
    drain();
    return written && reply->error() == QNetworkReply::NoError;
}

QByteArray HttpClient::fetchBytes(const QString &url)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return download(url, buffer) ? buffer.data() : QByteArray();
}

QString HttpClient::FetchUrlText(const QString &url)
{
    return QString::fromUtf8(fetchBytes(url));
}

void HttpClient::abort()
{
    m_aborted = true;
    if (m_loop)
        m_loop->quit();
}
