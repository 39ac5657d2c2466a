#include "threadupdate.h"

#include "httpclient.h"
#include "installersignature.h"
#include "support.h"
#include "updateshared.h"
#include "updatesteps.h"
#include "versionscan.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
const QString kInstallerFileName = QStringLiteral("Update.exe");
const QString kSignatureSuffix = QStringLiteral(".sig");

QString installerPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(kInstallerFileName);
}

// Where the stand-in for an echo connects when ICMP is not allowed.
quint16 webPort(const QString &webHost)
{
    const QUrl url(webHost);
    return quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}
} // namespace

TThreadUpdate::TThreadUpdate(UpdateShared &shared, const UpdateSettings &settings,
                             UpdateSteps &steps, QObject *parent)
    : QThread(parent)
    , m_shared(shared)
    , m_settings(settings)
    , m_steps(steps)
{
    m_shared.setUpdateStatusText({});
    m_shared.setUpdateState(UpdateShared::kIdle);
}

void TThreadUpdate::run()
{
    HttpClient http;
    connect(&m_shared, &UpdateShared::stopRequested, &http, &HttpClient::abort);
    for (bool running = true; running;) {
        switch (m_shared.waitForRequest()) {
        case UpdateShared::kCheck:
            running = check(http);
            break;
        case UpdateShared::kDownload:
            running = download(http);
            break;
        default:
            running = false;
        }
    }
}

bool TThreadUpdate::check(HttpClient &http)
{
    if (!vendorAnswers()) {
        m_shared.setUpdateState(UpdateShared::kIdle);
        return withStatusCleared(false);
    }
    const QString page = http.FetchUrlText(m_shared.pageUrl);
    if (page.isEmpty())
        return withStatusCleared(false);
    m_shared.DownloadUrl = m_shared.installerUrl;
    m_shared.setUpdateState(UpdateShared::kIdle);

    const std::optional<QString> version = scanVersion(m_shared.productName, page);
    if (!version)
        return withStatusCleared(true);
    m_shared.FoundVersion = *version;
    if (m_shared.FoundVersion == m_shared.currentVersion)
        return withStatusCleared(true);
    // A click on "Скачать" leaves the download request for the next turn of run().
    return m_shared.runOnMainThread([this] { m_steps.offerUpdate(); });
}

bool TThreadUpdate::download(HttpClient &http)
{
    const QString path = installerPath();
    const bool fetched = fetchInstaller(http, path);
    m_shared.setUpdateState(UpdateShared::kIdle);
    if (fetched && signatureValid(http, path))
        return m_shared.runOnMainThread([this, &path] { m_steps.finishUpdate(path); });

    QFile::remove(path);
    const bool reported = m_shared.runOnMainThread([this] { m_steps.reportDownloadFailed(); });
    return withStatusCleared(reported);
}

bool TThreadUpdate::vendorAnswers() const
{
    const quint16 port = webPort(m_settings.vendorWebHost);
    for (int attempt = 0; attempt < kPingAttempts && !m_shared.isStopRequested(); ++attempt) {
        if (PingHost(m_settings.vendorHost, port))
            return true;
    }
    return false;
}

bool TThreadUpdate::fetchInstaller(HttpClient &http, const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool downloaded = http.download(m_shared.DownloadUrl, file);
    file.close();
    return downloaded && file.error() == QFile::NoError;
}

bool TThreadUpdate::signatureValid(HttpClient &http, const QString &path) const
{
    const QByteArray signature = http.fetchBytes(m_shared.DownloadUrl + kSignatureSuffix);
    return verifyInstallerSignature(path, signature, m_settings.publicKeyHex);
}

bool TThreadUpdate::withStatusCleared(bool keepRunning)
{
    m_shared.setUpdateStatusText({});
    return keepRunning;
}
