// How long the program takes to end after its window is closed while the update check hangs:
// on a page that never comes, on a dripping page, and on a web port that does not answer. The whole
// main window runs in a child process on the simulator's pseudo-terminal; the child notes the
// moment it closes the window, this process the moment the child has ended.

#include "benchsupport.h"
#include "localhttpserver.h"
#include "mainwindow.h"
#include "silentport.h"
#include "simulator.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kHangingForMs = 2000;
constexpr int kLimitMs = 120000;

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: the window with its update check against host and web, closed once the check has
// been hanging for a while.
int runWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString configPath = folder.filePath(QStringLiteral("setup.cfg"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        qFatal("setup.cfg: %s", qPrintable(config.errorString()));
    config.write(QStringLiteral("[Port]\nPort=%1\nprot=0\n[Update]\nUpdate=1\nVendorHost=%2\n"
                                "VendorWebHost=%3\n")
                     .arg(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]))
                     .toUtf8());
    config.close();
    Tz window(configPath);
    window.show();
    QTimer::singleShot(kHangingForMs, &window, [&window] {
        std::printf("closing %lld\n", nowUs());
        std::fflush(stdout);
        window.close();
    });
    return app.exec();
}

void measure(const char *name, const QString &port, const QString &host, const QString &web)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--window", port, host, web});
    if (!child.waitForFinished(kLimitMs))
        qFatal("%s: the program did not end", name);
    const qint64 ended = nowUs();
    const QByteArray out = child.readAllStandardOutput();
    const qint64 closing = out.mid(out.indexOf("closing ") + 8).trimmed().toLongLong();
    std::printf("%s: close to process end %.0f ms (exit code %d)\n", name,
                (ended - closing) / 1000.0, child.exitCode());
}

} // namespace

int main(int argc, char *argv[])
{
    preferOffscreen();
    if (argc == 5 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);

    QCoreApplication app(argc, argv);
    IndicatorSimulator simulator;
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    LocalHttpServer server;
    const QString page = QStringLiteral("/sluzhebnye-programmy");
    const QString local = QStringLiteral("127.0.0.1");
    server.setRoute(page, "Pultimo-485 4.15 x", kLimitMs);
    measure("page that never comes", simulator.portPath(), local, server.webHost());
    server.setGeneratedRoute(page, {-1, 1000, true, "Pultimo-485 4.15"});
    measure("dripping page", simulator.portPath(), local, server.webHost());
    // The echo connects to the web port where ICMP is not allowed, the page request goes there.
    const SilentPort silent;
    measure("web port that does not answer", simulator.portPath(), local,
            QStringLiteral("http://127.0.0.1:%1").arg(silent.port()));
    return 0;
}
