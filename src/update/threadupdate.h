#pragma once

#include "updatelimits.h"
#include "updatesettings.h"

#include <QByteArray>
#include <QThread>

#include <optional>

class HttpClient;
class UpdateShared;
class UpdateSteps;

// The update worker: waits idle for a request in the shared state and carries out the check or
// the download. Window steps go to the main thread through UpdateSteps. It runs until the check
// ends it or the owner requests a stop.
class TThreadUpdate : public QThread
{
    Q_OBJECT

public:
    static constexpr int kPingAttempts = 3;
    // How long the status line tells of a check that could not run.
    static constexpr int kNoticeMs = 10000;

    TThreadUpdate(UpdateShared &shared, const UpdateSettings &settings, const UpdateLimits &limits,
                  UpdateSteps &steps, QObject *parent = nullptr);

protected:
    void run() override;

private:
    // Each returns false when the worker is to end.
    bool check(HttpClient &http);
    bool download(HttpClient &http);

    bool vendorAnswers() const;
    // The installer's signature once the file at path is the verified installer.
    std::optional<QByteArray> fetchVerifiedInstaller(HttpClient &http, const QString &path) const;
    bool reportFailedDownload(const QString &path);
    bool endWithNotice(const QString &text);
    bool withStatusCleared(bool keepRunning);

    UpdateShared &m_shared;
    const UpdateSettings m_settings;
    const UpdateLimits m_limits;
    UpdateSteps &m_steps;
};
