#include "localhttpserver.h"
#include "modalresponder.h"
#include "updateservice.h"
#include "versionrows.h"

#include <QDir>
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
const QString kNewerPage = QStringLiteral("<td>Pultimo-485 4.15 (сервисная программа)</td>");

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
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toHex());
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

QString installerFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath("Update.exe");
}
} // namespace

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
    void cancelDownloadsNothing();
    void unreachableVendorHostEndsQuietly();
    void nothingRunsBeforeTheCheckIsStarted();
    void mainThreadServesTimersWhileTheServerIsSlow();
    void stopsMidRequestWhenDestroyed();

private:
    void startCheck(const QString &vendorHost = QStringLiteral("127.0.0.1"));
    void waitUntilQuiet();
    void waitForDownloadOutcome();
    void serveInstaller(const QByteArray &installer, const QByteArray &signature);

    KeyPair m_keys;
    UpdateSettings m_settings;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<UpdateService> m_service;
    QStringList m_log;
};

void tst_UpdateCheck::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(sodium_init() >= 0);
}

void tst_UpdateCheck::init()
{
    m_server = std::make_unique<LocalHttpServer>();
    m_settings.vendorWebHost = m_server->webHost();
    m_settings.publicKeyHex = m_keys.publicKeyHex();
    m_log.clear();
    QFile::remove(installerFile());
}

void tst_UpdateCheck::cleanup()
{
    m_service.reset();
    m_server.reset();
}

void tst_UpdateCheck::startCheck(const QString &vendorHost)
{
    m_settings.vendorHost = vendorHost;
    m_service = std::make_unique<UpdateService>(m_settings);
    m_service->setProcessHooks(
        {[this](const QString &path) { m_log << "start " + path; }, [this] { m_log << "end"; }});
    m_service->StartUpdateCheck(kProduct, kCurrentVersion, m_settings.pageUrl(),
                                m_settings.installerUrl());
}

// Until the worker has cleared the status line: the check or the download is over.
void tst_UpdateCheck::waitUntilQuiet()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_service->UpdateStatusText().isEmpty(), 30000);
}

// Until the download has been reported, as done or as failed.
void tst_UpdateCheck::waitForDownloadOutcome()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("end") || m_log.contains(kFailed), 30000);
}

void tst_UpdateCheck::serveInstaller(const QByteArray &installer, const QByteArray &signature)
{
    const QString path = pathOf(m_settings.installerUrl());
    m_server->setRoute(path, installer);
    if (!signature.isNull())
        m_server->setRoute(path + ".sig", signature);
}

void tst_UpdateCheck::offersOnlyADifferentVersion()
{
    QFETCH(QString, page);
    QFETCH(bool, named);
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

    const bool offered = named && found != kCurrentVersion;
    const QStringList expected =
        offered ? QStringList{"TForm1", "Скачивание Pultimo-485   " + found, kFailed}
                : QStringList{};
    QCOMPARE(m_log, expected);
    QVERIFY(!QFile::exists(installerFile()));
}

void tst_UpdateCheck::verifiedInstallerIsStartedAndTheProcessEnds()
{
    const QByteArray installer = QByteArray("MZ installer ").repeated(20000);
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8());
    serveInstaller(installer, m_keys.sign(installer));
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
    QCOMPARE(m_server->requests(),
             QStringList({pathOf(m_settings.pageUrl()), installerPath, installerPath + ".sig"}));
}

void tst_UpdateCheck::rejectedInstallerIsDeletedAndNeverStarted_data()
{
    QTest::addColumn<QByteArray>("installer");
    QTest::addColumn<QByteArray>("signature");

    const QByteArray original = QByteArray("MZ installer ").repeated(1000);
    const QByteArray signature = m_keys.sign(original);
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
    waitUntilQuiet();

    QCOMPARE(m_log, QStringList({"TForm1", kFailed}));
    QVERIFY(!QFile::exists(installerFile()));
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
    m_server->setRoute(pathOf(m_settings.pageUrl()), "Pultimo-485 4.14 x", 2000);
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(50);
    startCheck();

    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 30000);
    const int ticksWhenAsked = ticks;
    waitUntilQuiet();

    QVERIFY2(ticks - ticksWhenAsked >= 3, qPrintable(QString::number(ticks - ticksWhenAsked)));
}

void tst_UpdateCheck::stopsMidRequestWhenDestroyed()
{
    m_server->setRoute(pathOf(m_settings.pageUrl()), kNewerPage.toUtf8(), 60000);
    startCheck();
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 30000);

    QElapsedTimer clock;
    clock.start();
    m_service.reset();
    // Well below the transfer time-out, which would end the request anyway.
    QVERIFY(clock.elapsed() < 20000);
}

QTEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
