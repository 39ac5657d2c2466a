/*
 * Runs the update worker: it blocks on the shared state for a request and runs the check or the
 * download, ending when either returns false or another request comes. The check needs a
 * well-formed key, an answering vendor host and a downloads page, and offers the update only for a
 * different version. The download verifies the installer in a temporary file, renames it into
 * place, and verifies it again between the completion message and the start on the main thread.
 */
#include "threadupdate.h"

#include "httpclient.h"
#include "installersignature.h"
#include "support.h"
#include "updateshared.h"
#include "updatesteps.h"
#include "updatetexts.h"
#include "versionscan.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace {
const QString kInstallerFileName = QStringLiteral("Update.exe");
const QString kSignatureSuffix = QStringLiteral(".sig");
const QString kPartialSuffix = QStringLiteral(".part");

QString installerPath()
{
    // The result of mkpath is not checked; a folder that cannot be made shows up later as a failed
    // open of the temporary file.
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
                             const UpdateLimits &limits, UpdateSteps &steps, QObject *parent)
    : QThread(parent)
    , m_shared(shared)
    , m_settings(settings)
    , m_limits(limits)
    , m_steps(steps)
{
    m_shared.setUpdateStatusText({});
    m_shared.setUpdateState(UpdateShared::kIdle);
}

void TThreadUpdate::run()
{
    HttpClient http(m_shared.networkWait());
    for (bool running = true; running;) {
        switch (m_shared.waitForRequest()) {
        case UpdateShared::kCheck:
            running = check(http);
            break;
        case UpdateShared::kDownload:
            running = download(http);
            break;
        // Any request other than a check or a download ends the thread.
        default:
            running = false;
        }
    }
}

bool TThreadUpdate::check(HttpClient &http)
{
    // Nothing downloaded could ever be verified against a broken key: nothing is offered.
    if (!isValidPublicKey(m_settings.publicKeyHex)) {
        m_shared.setUpdateState(UpdateShared::kIdle);
        return endWithNotice(UpdateTexts::invalidPublicKey());
    }
    if (!vendorAnswers()) {
        m_shared.setUpdateState(UpdateShared::kIdle);
        // An unreachable vendor ends the worker without a notice; a stop during the pings comes
        // here too.
        return withStatusCleared(false);
    }
    const QString page = http.FetchUrlText(m_shared.pageUrl, m_limits.pageBytes, m_limits.pageTime);
    // An empty page ends this check but keeps the worker waiting for the next request.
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
    // An earlier download is never the one started.
    QFile::remove(path);
    const std::optional<QByteArray> signature = fetchVerifiedInstaller(http, path);
    // The state returns to idle whatever the outcome, before any window step runs.
    m_shared.setUpdateState(UpdateShared::kIdle);
    if (!signature)
        return reportFailedDownload(path);
    if (!m_shared.runOnMainThread([this] { m_steps.reportDownloadDone(); }))
        return false;
    // The message may have stayed open for long: only a file that still carries the verified
    // signature is started.
    if (!verifyInstallerSignature(path, *signature, m_settings.publicKeyHex))
        return reportFailedDownload(path);
    return m_shared.runOnMainThread([this, &path] { m_steps.startInstaller(path); });
}

bool TThreadUpdate::vendorAnswers() const
{
    const quint16 port = webPort(m_settings.vendorWebHost);
    WorkerWait &wait = m_shared.networkWait();
    // At most kPingAttempts probes, each waiting up to kEchoTimeoutMs, stopping at the first
    // answer or a stop.
    for (int attempt = 0; attempt < kPingAttempts && !wait.isStopped(); ++attempt) {
        if (PingHost(m_settings.vendorHost, port, wait))
            return true;
    }
    return false;
}

std::optional<QByteArray> TThreadUpdate::fetchVerifiedInstaller(HttpClient &http,
                                                                const QString &path) const
{
    // Streamed into a file of its own, which goes again unless it turns out to be the installer.
    QTemporaryFile partial(path + kPartialSuffix);
    const auto timeFor = [this](qint64 size) { return m_limits.installerTime(size); };
    // The flush is needed before verifying: the check maps the file by name, so buffered bytes
    // must be on disk.
    if (!partial.open() ||
        !http.download(m_shared.DownloadUrl, partial, m_limits.installerBytes, timeFor) ||
        !partial.flush())
        return std::nullopt;
    const QByteArray signature = http.fetchBytes(m_shared.DownloadUrl + kSignatureSuffix,
                                                 m_limits.signatureBytes, m_limits.pageTime);
    // A signature that failed to download arrives empty and fails verification; on any failure the
    // temporary file is removed as partial goes out of scope.
    if (!verifyInstallerSignature(partial.fileName(), signature, m_settings.publicKeyHex) ||
        !partial.rename(path))
        return std::nullopt;
    // Only after a successful rename does the file outlive partial.
    partial.setAutoRemove(false);
    return signature;
}

bool TThreadUpdate::reportFailedDownload(const QString &path)
{
    // Removes whatever is at path, including a renamed installer that failed the second
    // verification.
    QFile::remove(path);
    const bool reported = m_shared.runOnMainThread([this] { m_steps.reportDownloadFailed(); });
    return withStatusCleared(reported);
}

bool TThreadUpdate::endWithNotice(const QString &text)
{
    m_shared.setUpdateStatusText(text);
    QEventLoop nothing;
    // The empty loop only waits out the deadline: the notice stays kNoticeMs, or less if the wait
    // is stopped, and then the worker ends.
    m_shared.networkWait().exec(nothing, QDeadlineTimer(kNoticeMs));
    return withStatusCleared(false);
}

bool TThreadUpdate::withStatusCleared(bool keepRunning)
{
    m_shared.setUpdateStatusText({});
    return keepRunning;
}
