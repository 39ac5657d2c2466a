// What the update check takes from a vendor site that offers far too much: the peak resident
// memory of the process while a 1 GiB installer (with and without its length announced) and an
// endless page are offered, how long each took to be given up, and what was left on disk. The
// site is a local HTTP server on 127.0.0.1 in this process; its own memory is counted too.

#include "benchsupport.h"
#include "localhttpserver.h"
#include "updateservice.h"
#include "versionrows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

constexpr qint64 kOffered = qint64(1) << 30;
constexpr int kLimitMs = 15 * 60 * 1000;
const QByteArray kNewerPage = "<td>Pultimo-485 4.15 (x)</td>";

QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

// From /proc: the resident high-water mark and the current resident size, in kB.
long procStatus(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Answers the notification with "Скачать" and every message box with its default button.
void answerModals()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *download = modal->findChild<QAbstractButton *>(QStringLiteral("Button1")))
            download->click();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->accept();
    }
}

void run(const char *name,
         const std::function<void(LocalHttpServer &, const UpdateSettings &)> &serve)
{
    LocalHttpServer server;
    UpdateSettings settings;
    settings.vendorHost = QStringLiteral("127.0.0.1");
    settings.vendorWebHost = server.webHost();
    serve(server, settings);
    UpdateService service(settings);
    ProcessHooks hooks;
    hooks.installerRuns = true;
    hooks.startFile = [](const QString &) { std::printf("  installer started (should not)\n"); };
    hooks.endProcess = [] {};
    service.setProcessHooks(hooks);

    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, &answerModals);
    answering.start(50);
    QElapsedTimer clock;
    clock.start();
    service.StartUpdateCheck(kProduct, kCurrentVersion, settings.pageUrl(),
                             settings.installerUrl());
    waitUntil([&] { return !server.requests().isEmpty(); }, kLimitMs);
    const bool over = waitUntil([&] { return service.UpdateStatusText().isEmpty(); }, kLimitMs);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    std::printf("%s: %s after %lld ms; peak RSS so far %ld kB, now %ld kB; files left: %lld\n",
                name, over ? "given up" : "STILL RUNNING", clock.elapsed(), procStatus("VmHWM:"),
                procStatus("VmRSS:"), qlonglong(QDir(folder).entryList(QDir::Files).size()));
}

} // namespace

int main(int argc, char *argv[])
{
    preferOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    std::printf("start: peak RSS %ld kB\n", procStatus("VmHWM:"));
    const auto installer = [](bool announced) {
        return [announced](LocalHttpServer &server, const UpdateSettings &settings) {
            server.setRoute(pathOf(settings.pageUrl()), kNewerPage);
            server.setGeneratedRoute(pathOf(settings.installerUrl()), {kOffered, 0, announced, {}});
        };
    };
    run("1 GiB installer, length announced", installer(true));
    run("1 GiB installer, length not announced", installer(false));
    run("endless page", [](LocalHttpServer &server, const UpdateSettings &settings) {
        server.setGeneratedRoute(pathOf(settings.pageUrl()), {-1, 0, true, kNewerPage});
    });
    run("1 GiB page", [](LocalHttpServer &server, const UpdateSettings &settings) {
        server.setGeneratedRoute(pathOf(settings.pageUrl()), {kOffered, 0, true, kNewerPage});
    });
    return 0;
}
