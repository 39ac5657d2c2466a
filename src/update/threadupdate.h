#pragma once

#include "updatesettings.h"

#include <QThread>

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

    TThreadUpdate(UpdateShared &shared, const UpdateSettings &settings, UpdateSteps &steps,
                  QObject *parent = nullptr);

protected:
    void run() override;

private:
    // Each returns false when the worker is to end.
    bool check(HttpClient &http);
    bool download(HttpClient &http);

    bool vendorAnswers() const;
    bool fetchInstaller(HttpClient &http, const QString &path) const;
    bool signatureValid(HttpClient &http, const QString &path) const;
    bool withStatusCleared(bool keepRunning);

    UpdateShared &m_shared;
    const UpdateSettings m_settings;
    UpdateSteps &m_steps;
};
