#pragma once

#include "installerstart.h"
#include "updatelimits.h"
#include "updatesettings.h"
#include "updateshared.h"
#include "updatesteps.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <cstdlib>
#include <functional>
#include <memory>

class TForm1;
class TThreadUpdate;

// How a newer version reaches the operator; tests put recorders in place of the actions.
struct ProcessHooks
{
    bool installerRuns = installerRunsHere();
    std::function<void(const QUrl &)> openPage = [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
    std::function<void(const QString &)> startFile = startInstallerFile;
    // Ends at once: no closing steps, no configuration save.
    std::function<void()> endProcess = [] { std::_Exit(0); };
};

// The update check of one run, owned by the main window. Creates the notification window hidden
// at once; nothing runs and nothing is sent before StartUpdateCheck. The worker is stopped and
// joined when this object goes.
class UpdateService : public QObject, private UpdateSteps
{
    Q_OBJECT

public:
    explicit UpdateService(const UpdateSettings &settings, const UpdateLimits &limits = {},
                           QObject *parent = nullptr);
    ~UpdateService() override;

    // Starts the background check; only the first call of a run counts.
    void StartUpdateCheck(const QString &productName, const QString &currentVersion,
                          const QString &pageUrl, const QString &installerUrl);
    // Ends the check at once, network waits included, without waiting for the worker: at close
    // the program need not wait for a vendor site that does not answer.
    void stop();

    // The progress text for the status line; empty when there is nothing to show. Thread-safe.
    QString UpdateStatusText() const;
    // True when the operator ticked "Больше не показывать" in this run.
    bool DontShowAgain() const;

    void setProcessHooks(ProcessHooks hooks);

private:
    void offerUpdate() override;
    void reportDownloadDone() override;
    void startInstaller(const QString &installerPath) override;
    void reportDownloadFailed() override;
    void showMessage(const QString &text);

    const UpdateSettings m_settings;
    const UpdateLimits m_limits;
    UpdateShared m_shared;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TThreadUpdate> m_worker;
    ProcessHooks m_hooks;
};
