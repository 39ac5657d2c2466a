#include "updateservice.h"

#include "threadupdate.h"
#include "updateform.h"
#include "updatetexts.h"

#include <QMessageBox>

UpdateService::UpdateService(const UpdateSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_form(std::make_unique<TForm1>(m_shared))
{}

UpdateService::~UpdateService()
{
    m_shared.requestStop();
    if (m_worker)
        m_worker->wait();
}

void UpdateService::StartUpdateCheck(const QString &productName, const QString &currentVersion,
                                     const QString &pageUrl, const QString &installerUrl)
{
    if (m_worker)
        return;
    m_shared.productName = productName;
    m_shared.currentVersion = currentVersion;
    m_shared.pageUrl = pageUrl;
    m_shared.installerUrl = installerUrl;
    UpdateSteps &steps = *this;
    m_worker = std::make_unique<TThreadUpdate>(m_shared, m_settings, steps);
    m_worker->start();
    m_shared.DontShowAgain = false;
    m_shared.setUpdateStatusText(UpdateTexts::kChecking);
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
    m_form->exec();
}

void UpdateService::finishUpdate(const QString &installerPath)
{
    showMessage(UpdateTexts::kDownloadDone);
    m_hooks.startFile(installerPath);
    m_hooks.endProcess();
}

void UpdateService::reportDownloadFailed()
{
    showMessage(UpdateTexts::kDownloadFailed);
}

void UpdateService::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, m_shared.productName, text, QMessageBox::Ok);
    box.exec();
}
