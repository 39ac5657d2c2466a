#pragma once

#include "mainthreadcaller.h"
#include "workerwait.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>

// The update state that the main thread and the update worker share, and the ways they meet:
// the worker waits here for a request, hands window steps to the main thread, and is told to stop.
class UpdateShared : public QObject
{
    Q_OBJECT

public:
    // Values of UpdateState.
    enum Request : uint8_t { kIdle = 0, kCheck = 1, kDownload = 2 };

    explicit UpdateShared(QObject *parent = nullptr);

    // Written by StartUpdateCheck before the worker starts, read-only afterwards.
    QString productName;
    QString currentVersion;
    QString pageUrl;
    QString installerUrl;
    // Written by the worker before it offers the update; the main thread reads them only while
    // the worker waits for the notification window.
    QString FoundVersion;
    QString DownloadUrl;
    // The notification's "do not show again" box; main thread only.
    bool DontShowAgain = false;

    QString UpdateStatusText() const;
    void setUpdateStatusText(const QString &text);

    uint8_t UpdateState() const { return m_state.load(); }
    void setUpdateState(uint8_t state);

    // Worker side. Blocks without using the processor until UpdateState asks for a check or a
    // download and returns that request; returns kIdle once a stop has been requested.
    uint8_t waitForRequest();
    // Runs step on the main thread and waits until it has finished. False when a stop request
    // came before the step started; the step then never runs.
    bool runOnMainThread(std::function<void()> step);
    // The worker's network waits, which a stop request ends.
    WorkerWait &networkWait() { return m_networkWait; }

    // Owner side (main thread): ends every wait of the worker, now and later.
    void requestStop();

private:
    mutable QMutex m_textMutex;
    QString m_statusText;
    std::atomic<uint8_t> m_state{kIdle};

    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    bool m_stop = false;

    MainThreadCaller m_mainThread{this};
    WorkerWait m_networkWait;
};
