/*
 * Runs one update check per service: StartUpdateCheck fills the shared state, starts the
 * TThreadUpdate worker and then posts the check request. The worker calls back through the private
 * UpdateSteps overrides, which show the notification window and messages or start the installer
 * through the process hooks. stop() only ends the worker's waits, and the destructor joins it. The
 * status line and the main window read the progress text and the "do not show again" answer from
 * the shared state.
 */
#include "updateservice.h"

#include "threadupdate.h"
#include "updateform.h"
#include "updatetexts.h"

#include <QMessageBox>

UpdateService::UpdateService(const UpdateSettings &settings, const UpdateLimits &limits,
                             QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_limits(limits)
    , m_form(std::make_unique<TForm1>(m_shared))
{}

UpdateService::~UpdateService()
{
    // Stopping first ends the worker's request and network waits; otherwise wait() could block on
    // a host that never answers.
    stop();
    if (m_worker)
        m_worker->wait();
}

void UpdateService::stop()
{
    m_shared.requestStop();
}

void UpdateService::StartUpdateCheck(const QString &productName, const QString &currentVersion,
                                     const QString &pageUrl, const QString &installerUrl)
{
    // The worker object is kept after it finishes, so every later call is ignored, not only calls
    // while it runs.
    if (m_worker)
        return;
    m_shared.productName = productName;
    m_shared.currentVersion = currentVersion;
    m_shared.pageUrl = pageUrl;
    m_shared.installerUrl = installerUrl;
    UpdateSteps &steps = *this;
    m_worker = std::make_unique<TThreadUpdate>(m_shared, m_settings, m_limits, steps);
    m_worker->start();
    m_shared.DontShowAgain = false;
    m_shared.setUpdateStatusText(UpdateTexts::checking());
    // Set last: waitForRequest returns only on kCheck or kDownload, so the fields and the status
    // text are in place before the worker begins.
    m_shared.setUpdateState(UpdateShared::kCheck);
}

QString UpdateService::UpdateStatusText() const
{
    return m_shared.UpdateStatusText();
}

bool UpdateService::DontShowAgain() const
{
    return m_shared.DontShowAgain;
}

void UpdateService::setProcessHooks(ProcessHooks hooks)
{
    m_hooks = std::move(hooks);
}

void UpdateService::offerUpdate()
{
    // When the window is not accepted, or the installer runs here, the shared state stays as the
    // window left it. Otherwise the page is opened in the browser.
    if (m_form->exec() != QDialog::Accepted || m_hooks.installerRuns)
        return;
    // The worker waits for this step, so the download request it would find is taken back here.
    m_shared.setUpdateState(UpdateShared::kIdle);
    m_shared.setUpdateStatusText({});
    m_hooks.openPage(QUrl(m_shared.pageUrl));
}

void UpdateService::reportDownloadDone()
{
    showMessage(UpdateTexts::downloadDone());
}

void UpdateService::startInstaller(const QString &installerPath)
{
    // The default endProcess calls std::_Exit(0), so no destructor runs and the worker is never
    // joined.
    m_hooks.startFile(installerPath);
    m_hooks.endProcess();
}

void UpdateService::reportDownloadFailed()
{
    showMessage(UpdateTexts::downloadFailed());
}

void UpdateService::showMessage(const QString &text)
{
    // exec() blocks the main thread until OK is pressed, and the worker waiting on this step
    // blocks with it.
    QMessageBox box(QMessageBox::NoIcon, m_shared.productName, text, QMessageBox::Ok);
    box.exec();
}
