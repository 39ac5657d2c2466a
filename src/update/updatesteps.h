#pragma once

#include <QString>

// The steps the update worker has the main thread carry out; each returns when it is over.
class UpdateSteps
{
public:
    virtual ~UpdateSteps() = default;

    // Shows the notification window modally.
    virtual void offerUpdate() = 0;
    // Tells the operator that the download is complete and verified.
    virtual void reportDownloadDone() = 0;
    // Starts the installer and ends the program.
    virtual void startInstaller(const QString &installerPath) = 0;
    virtual void reportDownloadFailed() = 0;
};
