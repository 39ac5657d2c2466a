// How long the main thread stalls while the update check runs against a vendor site that answers
// slowly: the longest gap between two ticks of a 10 ms timer on the main thread, from the start of
// the check to its end. The site is a local HTTP server on 127.0.0.1.

#include "benchsupport.h"
#include "localhttpserver.h"
#include "updateservice.h"
#include "versionrows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTickMs = 10;
constexpr int kPageDelayMs = 3000;
constexpr int kCheckLimitMs = 60000;
// The version checked for: no notification window opens. The scan never looks at the page's last
// character, hence the markup around the version.
const QByteArray kSameVersionPage = "<p>Pultimo-485 " + kCurrentVersion.toUtf8() + "</p>";

// The longest time between two ticks of a timer on the main thread.
class TickGaps
{
public:
    TickGaps()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(kTickMs);
        m_clock.start();
    }

    double longestMs() const { return m_longestNs / 1e6; }
    int ticks() const { return m_ticks; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_lastNs);
        m_lastNs = now;
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    int m_ticks = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    preferOffscreen();
    QApplication app(argc, argv);
    LocalHttpServer server;
    UpdateSettings settings;
    // The echo to 127.0.0.1 answers, by ICMP or by a connect to the web port.
    settings.vendorHost = QStringLiteral("127.0.0.1");
    settings.vendorWebHost = server.webHost();
    server.setRoute(QUrl(settings.pageUrl()).path(), kSameVersionPage, kPageDelayMs);
    UpdateService service(settings);

    QElapsedTimer check;
    TickGaps gaps;
    check.start();
    service.StartUpdateCheck(kProduct, kCurrentVersion, settings.pageUrl(),
                             settings.installerUrl());
    const bool over =
        waitUntil([&] { return service.UpdateStatusText().isEmpty(); }, kCheckLimitMs);
    const qint64 checkMs = check.elapsed();
    if (!over || server.requests().isEmpty())
        qFatal("the check did not fetch the page and end quietly");

    std::printf("update check duration: %lld ms (the server holds the page back about %d ms)\n",
                checkMs, kPageDelayMs);
    std::printf("update check timer ticks: %d of %lld expected\n", gaps.ticks(), checkMs / kTickMs);
    std::printf("update check main-thread stall: %.1f ms\n", gaps.longestMs());
    return 0;
}
