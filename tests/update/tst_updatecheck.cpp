/*
 * Runs whole update checks of UpdateService against a LocalHttpServer standing in for the vendor
 * site. `init()` gives each test a fresh server and points `m_settings` at it; `startCheck()` then
 * builds the service from the current `m_settings` and `m_limits`, with process hooks that write
 * to `m_log` instead of acting. A ModalResponder answers the windows in order and also adds to
 * `m_log`. Each test compares `m_log`, the paths the server saw, and the files left in the
 * download folder.
 */
#include "localhttpserver.h"
#include "modalresponder.h"
#include "silentport.h"
#include "updateservice.h"
#include "versionrows.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <sodium.h>

#include <memory>

namespace {
const QString kDownloading = QStringLiteral("Скачивание Pultimo-485   4.15");
const QString kDone = QStringLiteral("Загрузка завершена.");
const QString kFailed = QStringLiteral("Не удалось загрузить обновление.");
// A page line listing version 4.15, which these tests expect to be offered.
const QString kNewerPage = QStringLiteral("<td>Pultimo-485 4.15 (сервисная программа)</td>");
// Small, so that a test moves little data; the real limit is far higher.
constexpr qint64 kInstallerLimit = 1024 * 1024;

// Each instance holds a fresh libsodium Ed25519 key pair; `sign` returns a detached signature of
// `crypto_sign_BYTES` bytes.
struct KeyPair
{
    KeyPair() { crypto_sign_keypair(publicKey, secretKey); }

    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             size_t(message.size()), secretKey);
        return signature;
    }
    QString publicKeyHex() const
    {
        // Hex of the 32-byte public key, 64 digits, in the form `publicKeyHex` settings take.
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toHex());
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

QString pathOf(const QString &url)
{
    // Server routes are keyed by path only, so full URLs are cut down to their path.
    return QUrl(url).path();
}

QString downloadFolder()
{
    // In QStandardPaths test mode, turned on in `initTestCase`, this is a test folder, not the
    // real one.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString installerFile()
{
    return QDir(downloadFolder()).filePath("Update.exe");
}

// What a download left behind: the installer and any partial file.
QStringList downloadedFiles()
{
    return QDir(downloadFolder()).entryList(QDir::Files);
}

// How the vendor site misbehaves in a row: set on the server for the page and the installer.
using Serve = std::function<void(LocalHttpServer &, const QString &page, const QString &installer)>;
} // namespace

// Lets a Serve function be a QTest data column.
Q_DECLARE_METATYPE(Serve)

// The whole check against a local vendor site: the worker, the notification, the download and
// its verification, with the modal windows answered by a ModalResponder and the start of the
// installer and the end of the process recorded in the log.
class tst_UpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void offersOnlyADifferentVersion_data() { addVersionRows(); }
    void offersOnlyADifferentVersion();
    void verifiedInstallerIsStartedAndTheProcessEnds();
    void rejectedInstallerIsDeletedAndNeverStarted_data();
    void rejectedInstallerIsDeletedAndNeverStarted();
    void installerReplacedAfterVerificationIsNotStarted();
    void withoutAnInstallerDownloadOpensTheVendorsPage();
    void transferPastItsLimitIsCut_data();
    void transferPastItsLimitIsCut();
    void malformedKeyEndsTheCheckBeforeAnyRequest_data();
    void malformedKeyEndsTheCheckBeforeAnyRequest();
    void cancelDownloadsNothing();
    void unreachableVendorHostEndsQuietly();
    void nothingRunsBeforeTheCheckIsStarted();
    void mainThreadServesTimersWhileTheServerIsSlow();
    void stopEndsTheWorkerAtOnce_data();
    void stopEndsTheWorkerAtOnce();

private:
    void startCheck(const QString &vendorHost = QStringLiteral("127.0.0.1"),
                    bool installerRuns = true);
    void waitUntilQuiet();
    void waitForDownloadOutcome();
    void serveInstaller(const QByteArray &installer, const QByteArray &signature);

    KeyPair m_keys;
    UpdateSettings m_settings;
    UpdateLimits m_limits;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<UpdateService> m_service;
    QStringList m_log;
};

void tst_UpdateCheck::initTestCase()
{
    // Set before any path is resolved, so downloads never reach the real application data folder.
    QStandardPaths::setTestModeEnabled(true);
    // `sodium_init` returns 0 on first success and 1 if already done; both are fine.
    QVERIFY(sodium_init() >= 0);
}

void tst_UpdateCheck::init()
{
    // A new server on a new port for each test, with no routes and an empty request list.
    m_server = std::make_unique<LocalHttpServer>();
    m_settings.vendorWebHost = m_server->webHost();
    m_settings.publicKeyHex = m_keys.publicKeyHex();
    // Reset because `transferPastItsLimitIsCut` lowers the limits.
    m_limits = UpdateLimits();
    m_log.clear();
    // Emptied, so `downloadedFiles()` shows only what this test's download left.
    QDir(downloadFolder()).removeRecursively();
}

void tst_UpdateCheck::cleanup()
{
    // The service goes first, so the server is still there while the service winds down.
    m_service.reset();
    m_server.reset();
}

void tst_UpdateCheck::startCheck(const QString &vendorHost, bool installerRuns)
{
    m_settings.vendorHost = vendorHost;
    // Settings and limits changed after this call do not reach the service.
    m_service = std::make_unique<UpdateService>(m_settings, m_limits);
    ProcessHooks hooks;
    hooks.installerRuns = installerRuns;
    hooks.openPage = [this](const QUrl &url) { m_log << "open " + url.toString(); };
    hooks.startFile = [this](const QString &path) { m_log << "start " + path; };
    hooks.endProcess = [this] { m_log << "end"; };
    m_service->setProcessHooks(hooks);
    m_service->StartUpdateCheck(kProduct, kCurrentVersion, m_settings.pageUrl(),
                                m_settings.installerUrl());
}

// Until the worker has cleared the status line: the check or the download is over.
void tst_UpdateCheck::waitUntilQuiet()
{
    // Waits up to 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_service->UpdateStatusText().isEmpty(), 30000);
}

// Until the download has been reported, as done or as failed.
void tst_UpdateCheck::waitForDownloadOutcome()
{
    // "end" comes from the `endProcess` hook, `kFailed` from the responder's entry for the failure
    // box.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("end") || m_log.contains(kFailed), 30000);
}

void tst_UpdateCheck::serveInstaller(const QByteArray &installer, const QByteArray &signature)
{
    const QString path = pathOf(m_settings.installerUrl());
    m_server->setRoute(path, installer);
    // A null signature, as in the "missing signature" row, adds no .sig route, so that request
    // gets the 404.
    if (!signature.isNull())
        m_server->setRoute(path + ".sig", signature);
}

void tst_UpdateCheck::offersOnlyADifferentVersion()
{
    QFETCH(QString, page);
    QFETCH(bool, hasVersion);
    QFETCH(QString, found);
    m_server->setRoute(pathOf(m_settings.pageUrl()), page.toUtf8());
    startCheck();
    // "Скачать" shows what was found; with no installer on the site the download then fails.
    const ModalResponder responder(m_log, {[this](QWidget *window) {
                                               ModalResponder::click("Button1")(window);
                                               m_log << m_service->UpdateStatusText();
                                           },
                                           ModalResponder::accept()});
    waitUntilQuiet();

    // Offered only when the page had a version and it differs from the running one.
    const bool offered = hasVersion && found != kCurrentVersion;
    const QStringList expected =
        offered ? QStringList{"TForm1", "Скачивание Pultimo-485   " + found, kFailed}
                : QStringList{};
    QCOMPARE(m_log, expected);
    QCOMPARE(downloadedFiles(), QStringList());
}

void tst_UpdateCheck::verifiedInstallerIsStartedAndTheProcessEnds()
{
    // 13 bytes repeated 20000 times: a 260000-byte installer.
    const QByteArray installer = QByteArray("MZ installer ").repeated(20000);
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    serveInstaller(installer, m_keys.sign(installer));
    // A stale Update.exe is already there; the check below proves it was replaced, not appended
    // to.
    QDir().mkpath(QFileInfo(installerFile()).path());
    QFile earlier(installerFile());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier download, longer than nothing");
    earlier.close();
    startCheck();
    const ModalResponder responder(m_log,
                                   {ModalResponder::click("Button1"), ModalResponder::accept()});

    waitForDownloadOutcome();

    QCOMPARE(m_log, QStringList({"TForm1", kDone, "start " + installerFile(), "end"}));
    QFile downloaded(installerFile());
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), installer);
    const QString installerPath = pathOf(m_settings.installerUrl());
    // Exactly three requests, in this order: page, installer, signature.
    QCOMPARE(m_server->requests(),
             QStringList({pathOf(m_settings.pageUrl()), installerPath, installerPath + ".sig"}));
}

void tst_UpdateCheck::rejectedInstallerIsDeletedAndNeverStarted_data()
{
    QTest::addColumn<QByteArray>("installer");
    QTest::addColumn<QByteArray>("signature");

    const QByteArray original = QByteArray("MZ installer ").repeated(1000);
    const QByteArray signature = m_keys.sign(original);
    // One byte appended after signing; a missing signature gets the 404; a truncated one has 63 of
    // its 64 bytes.
    QTest::newRow("tampered installer") << original + "!" << signature;
    QTest::newRow("missing signature") << original << QByteArray();
    QTest::newRow("signed with another key") << original << KeyPair().sign(original);
    QTest::newRow("truncated signature") << original << signature.left(63);
}

void tst_UpdateCheck::rejectedInstallerIsDeletedAndNeverStarted()
{
    QFETCH(QByteArray, installer);
    QFETCH(QByteArray, signature);
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    serveInstaller(installer, signature);
    startCheck();
    const ModalResponder responder(m_log,
                                   {ModalResponder::click("Button1"), ModalResponder::accept()});

    waitForDownloadOutcome();
    // Also waits for the worker to finish, so any deleting is done before the folder is checked.
    waitUntilQuiet();

    QCOMPARE(m_log, QStringList({"TForm1", kFailed}));
    QCOMPARE(downloadedFiles(), QStringList());
}

void tst_UpdateCheck::installerReplacedAfterVerificationIsNotStarted()
{
    const QByteArray installer = QByteArray("MZ installer ").repeated(1000);
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    serveInstaller(installer, m_keys.sign(installer));
    startCheck();
    // While "Загрузка завершена." is open, another program puts its own file in the place.
    const auto replaceThenAccept = [](QWidget *box) {
        QFile file(installerFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MZ something else");
        file.close();
        ModalResponder::accept()(box);
    };
    const ModalResponder responder(
        m_log, {ModalResponder::click("Button1"), replaceThenAccept, ModalResponder::accept()});

    waitForDownloadOutcome();
    waitUntilQuiet();

    QCOMPARE(m_log, QStringList({"TForm1", kDone, kFailed}));
    QCOMPARE(downloadedFiles(), QStringList());
}

void tst_UpdateCheck::withoutAnInstallerDownloadOpensTheVendorsPage()
{
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    serveInstaller("MZ", m_keys.sign("MZ"));
    // With `installerRuns` false, Button1 must open the page instead of downloading.
    startCheck(QStringLiteral("127.0.0.1"), false);
    const ModalResponder responder(m_log, {ModalResponder::click("Button1")});

    QTRY_VERIFY_WITH_TIMEOUT(m_log.size() == 2, 30000);
    waitUntilQuiet();
    // Extra time to catch any late request or hook call.
    QTest::qWait(300);

    QCOMPARE(m_log, QStringList({"TForm1", "open " + m_settings.pageUrl()}));
    QCOMPARE(m_server->requests(), QStringList({pathOf(m_settings.pageUrl())}));
    QCOMPARE(downloadedFiles(), QStringList());
}

void tst_UpdateCheck::transferPastItsLimitIsCut_data()
{
    QTest::addColumn<Serve>("serve");
    QTest::addColumn<QStringList>("log");

    // Default limits, read only to size bodies just past `pageBytes` and `signatureBytes`.
    const UpdateLimits limits;
    // A page that offers a newer version, were it read in full.
    const auto page = [](qint64 size, int dripMs = 0) {
        return Serve([=](LocalHttpServer &server, const QString &pagePath, const QString &) {
            server.setGeneratedRoute(pagePath, {size, dripMs, true, kNewerPage.toUtf8()});
        });
    };
    // The installer carries a valid signature, were it read in full.
    const auto installer = [this](qint64 size, int dripMs = 0, bool announced = true) {
        return Serve([=, this](LocalHttpServer &server, const QString &pagePath,
                               const QString &path) {
            server.setRoute(pagePath, kNewerPage.toUtf8());
            server.setGeneratedRoute(path, {size, dripMs, announced, {}});
            server.setRoute(path + ".sig", m_keys.sign(QByteArray(std::max<qint64>(size, 0), '7')));
        });
    };
    const auto signature = [](qint64 size) {
        return Serve([=](LocalHttpServer &server, const QString &pagePath, const QString &path) {
            server.setRoute(pagePath, kNewerPage.toUtf8());
            server.setRoute(path, "MZ");
            server.setGeneratedRoute(path + ".sig", {size, 0, true, {}});
        });
    };
    const QStringList quiet;
    // A cut page shows nothing; a cut signature or installer shows the dialog, then the failure
    // box.
    const QStringList failed = {"TForm1", kFailed};
    QTest::newRow("page over its limit") << page(limits.pageBytes + 1) << quiet;
    QTest::newRow("endless page") << page(-1) << quiet;
    QTest::newRow("dripping page") << page(-1, 100) << quiet;
    QTest::newRow("signature over its limit") << signature(limits.signatureBytes + 1) << failed;
    QTest::newRow("endless signature") << signature(-1) << failed;
    QTest::newRow("installer over its limit, announced")
        << installer(kInstallerLimit + 1) << failed;
    QTest::newRow("installer over its limit, not announced")
        << installer(kInstallerLimit + 1, 0, false) << failed;
    QTest::newRow("endless installer") << installer(-1) << failed;
    // One digit every 100 ms is 10 bytes per second, far below `installerBytesPerSecond` set in
    // the test.
    QTest::newRow("dripping installer") << installer(1000, 100) << failed;
}

void tst_UpdateCheck::transferPastItsLimitIsCut()
{
    QFETCH(Serve, serve);
    // Set before `startCheck`, which builds the service from them.
    m_limits.installerBytes = kInstallerLimit;
    // Short enough for a test, long enough for a loaded machine to move the data.
    m_limits.pageTime = std::chrono::seconds(3);
    m_limits.installerBytesPerSecond = kInstallerLimit;
    serve(*m_server, pathOf(m_settings.pageUrl()), pathOf(m_settings.installerUrl()));
    startCheck();
    const ModalResponder responder(m_log,
                                   {ModalResponder::click("Button1"), ModalResponder::accept()});

    // Waits for the first request, so the quiet status line is not the one from before the check
    // began.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 30000);
    waitUntilQuiet();
    QTest::qWait(300);

    // Compares with the row's "log" column.
    QTEST(m_log, "log");
    QCOMPARE(downloadedFiles(), QStringList());
}

void tst_UpdateCheck::malformedKeyEndsTheCheckBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("key");

    // 63 hex digits; a non-hex 'g' at the front; and no key at all.
    QTest::newRow("one digit short") << m_keys.publicKeyHex().chopped(1);
    QTest::newRow("not hexadecimal") << m_keys.publicKeyHex().replace(0, 1, "g");
    QTest::newRow("empty") << "";
}

void tst_UpdateCheck::malformedKeyEndsTheCheckBeforeAnyRequest()
{
    QFETCH(QString, key);
    m_settings.publicKeyHex = key;
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    startCheck();
    // No answers: any window that appears would show up in `m_log`, which must stay empty.
    const ModalResponder responder(m_log, {});

    QTRY_COMPARE_WITH_TIMEOUT(m_service->UpdateStatusText(),
                              QStringLiteral("Обновления не проверяются: неверный ключ подписи "
                                             "(PublicKey)."),
                              30000);
    QTest::qWait(300);

    // The key is rejected before even the page is fetched.
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(m_log.isEmpty());
}

void tst_UpdateCheck::cancelDownloadsNothing()
{
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    serveInstaller("MZ", m_keys.sign("MZ"));
    startCheck();
    const ModalResponder responder(m_log, {ModalResponder::click("Button2")});
    waitUntilQuiet();
    QTest::qWait(300);

    QCOMPARE(m_log, QStringList({"TForm1"}));
    QCOMPARE(m_server->requests(), QStringList({pathOf(m_settings.pageUrl())}));
}

void tst_UpdateCheck::unreachableVendorHostEndsQuietly()
{
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    // Malformed, so the name fails before any lookup leaves the machine.
    startCheck(QStringLiteral("host..invalid"));
    // Set by `StartUpdateCheck` itself, before any network work.
    QCOMPARE(m_service->UpdateStatusText(), QStringLiteral("Проверка обновлений..."));
    const ModalResponder responder(m_log, {});

    // Three echoes of at most five seconds each.
    QTRY_VERIFY_WITH_TIMEOUT(m_service->UpdateStatusText().isEmpty(), 3 * 5000 + 10000);

    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(m_log.isEmpty());
}

void tst_UpdateCheck::nothingRunsBeforeTheCheckIsStarted()
{
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    // Built but never started: no status, no request, no window.
    UpdateService service(m_settings);
    const ModalResponder responder(m_log, {});
    QTest::qWait(300);

    QVERIFY(service.UpdateStatusText().isEmpty());
    QVERIFY(!service.DontShowAgain());
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(m_log.isEmpty());
}

void tst_UpdateCheck::mainThreadServesTimersWhileTheServerIsSlow()
{
    // The page is sent only after 2000 ms.
    m_server->setRoute(pathOf(m_settings.pageUrl()), "Pultimo-485 4.14 x", 2000);
    int ticks = 0;
    QTimer timer;
    // Runs on the main thread and keeps ticking only if the check does not block it.
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(50);
    startCheck();

    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 30000);
    const int ticksWhenAsked = ticks;
    waitUntilQuiet();

    // At 50 ms per tick, a 2 s wait allows about 40; fewer than 3 means the main thread was stuck.
    // The failure message gives the count.
    QVERIFY2(ticks - ticksWhenAsked >= 3, qPrintable(QString::number(ticks - ticksWhenAsked)));
}

void tst_UpdateCheck::stopEndsTheWorkerAtOnce_data()
{
    QTest::addColumn<Serve>("serve");
    QTest::addColumn<bool>("silentWebPort");

    QTest::newRow("page that never comes")
        << Serve([](LocalHttpServer &server, const QString &page, const QString &) {
               server.setRoute(page, kNewerPage.toUtf8(), 60000);
           })
        << false;
    QTest::newRow("endless page") << Serve([](LocalHttpServer &server, const QString &page,
                                              const QString &) {
        // Default Generated: endless digits, no drip, empty start.
        server.setGeneratedRoute(page, {});
    }) << false;
    QTest::newRow("dripping page")
        << Serve([](LocalHttpServer &server, const QString &page, const QString &) {
               server.setGeneratedRoute(page, {-1, 100, true, {}});
           })
        << false;
    // The echo connects to the web port where ICMP is not allowed; the page request goes there.
    QTest::newRow("web port that does not answer")
        << Serve([](LocalHttpServer &, const QString &, const QString &) {}) << true;
}

void tst_UpdateCheck::stopEndsTheWorkerAtOnce()
{
    QFETCH(Serve, serve);
    QFETCH(bool, silentWebPort);
    // Made in every row but used only for the silent-port one.
    const SilentPort silent;
    if (silentWebPort)
        m_settings.vendorWebHost = QStringLiteral("http://127.0.0.1:%1").arg(silent.port());
    serve(*m_server, pathOf(m_settings.pageUrl()), pathOf(m_settings.installerUrl()));
    startCheck();
    if (silentWebPort)
        QTest::qWait(500);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 30000);

    QElapsedTimer clock;
    clock.start();
    // `stop()` and the destruction are timed together.
    m_service->stop();
    m_service.reset();
    // Far below the echo's 5 s and the page's 30 s, which would end the wait anyway.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
