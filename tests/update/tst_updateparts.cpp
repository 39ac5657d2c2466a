/*
 * Tests the update pieces one at a time: the version scan of a downloads page, the update
 * notification dialog with its shared state, the HTTP client against a local server, host
 * resolution and reachability, and installer signature checks. Each network test builds its own
 * LocalHttpServer and WorkerWait and hands the wait to the client or helper, so one stop() on the
 * wait can end all their waits. Data-driven tests pair a _data slot that adds rows with a slot
 * that fetches that row's columns.
 */
#include "httpclient.h"
#include "installersignature.h"
#include "localhttpserver.h"
#include "support.h"
#include "updateform.h"
#include "updateshared.h"
#include "versionrows.h"
#include "versionscan.h"
#include "workerwait.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Body cap of 102400 bytes; the limit rows sit exactly at it or one byte over it.
constexpr qint64 kLimit = 100 * 1024;
} // namespace

class tst_UpdateParts : public QObject
{
    Q_OBJECT

private slots:
    // The rows come from addVersionRows in versionrows.h.
    void scanVersionReadsBehindTheFirstName_data() { addVersionRows(); }
    void scanVersionReadsBehindTheFirstName();

    void notificationAnswers_data();
    void notificationAnswers();
    void dontShowAgainDisablesDownload();

    void fetchUrlText_data();
    void fetchUrlText();
    void fetchTakesAtMostItsLimit_data();
    void fetchTakesAtMostItsLimit();
    void stoppedWaitsEndAtOnce();

    void resolveHostIPv4_data();
    void resolveHostIPv4();
    void pingHost_data();
    void pingHost();

    void scriptSignatureVerifies();
};

void tst_UpdateParts::scanVersionReadsBehindTheFirstName()
{
    QFETCH(QString, page);
    QFETCH(bool, hasVersion);
    QFETCH(QString, found);
    // A row without a version expects std::nullopt, so the found text only counts when hasVersion
    // is true. For example, "name ends the page" expects optional(""), not nullopt.
    QCOMPARE(scanVersion(kProduct, page), hasVersion ? std::optional(found) : std::nullopt);
}

using Action = std::function<void(TForm1 &)>;
// Registering the std::function type lets a QTest data column carry a callable.
Q_DECLARE_METATYPE(Action)

void tst_UpdateParts::notificationAnswers_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("result");

    // Builds an action that clicks the push button with this object name.
    const auto click = [](const char *name) {
        return Action([name](TForm1 &form) { form.findChild<QPushButton *>(name)->click(); });
    };
    // Download: the state becomes kDownload, the status text (compared exactly, spacing included)
    // names the product and the found version, and the dialog is accepted.
    QTest::newRow("Скачать") << click("Button1") << int(UpdateShared::kDownload)
                             << "Скачивание Pultimo-485   4.15" << int(QDialog::Accepted);
    QTest::newRow("Отмена") << click("Button2") << int(UpdateShared::kIdle) << ""
                            << int(QDialog::Rejected);
    // Escape answers as Cancel does: idle state, empty status, rejected dialog.
    QTest::newRow("Escape") << Action([](TForm1 &form) { QTest::keyClick(&form, Qt::Key_Escape); })
                            << int(UpdateShared::kIdle) << "" << int(QDialog::Rejected);
}

void tst_UpdateParts::notificationAnswers()
{
    QFETCH(Action, action);
    QFETCH(int, state);
    UpdateShared shared;
    shared.productName = kProduct;
    shared.FoundVersion = QStringLiteral("4.15");
    // The status starts non-empty, so the empty status expected after Cancel or Escape shows that
    // the answer replaced it.
    shared.setUpdateStatusText(QStringLiteral("Проверка обновлений..."));
    TForm1 form(shared);
    form.show();

    action(form);

    QCOMPARE(int(shared.UpdateState()), state);
    QTEST(shared.UpdateStatusText(), "status");
    QTEST(form.result(), "result");
    // Every answer also closes the form.
    QVERIFY(!form.isVisible());
}

void tst_UpdateParts::dontShowAgainDisablesDownload()
{
    UpdateShared shared;
    TForm1 form(shared);
    auto *box = form.findChild<QCheckBox *>("CheckBox1");
    auto *download = form.findChild<QPushButton *>("Button1");

    // Each click toggles the box. The download button's enabled state follows DontShowAgain
    // inversely, in both directions.
    box->click();
    QVERIFY(shared.DontShowAgain);
    QVERIFY(!download->isEnabled());
    box->click();
    QVERIFY(!shared.DontShowAgain);
    QVERIFY(download->isEnabled());
}

void tst_UpdateParts::fetchUrlText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-8 body") << "/page"
                                << "Служебные программы: Pultimo-485 4.15";
    QTest::newRow("redirect followed") << "/moved"
                                       << "Служебные программы: Pultimo-485 4.15";
    // An unknown path must give an empty text.
    QTest::newRow("not found") << "/missing"
                               << "";
}

void tst_UpdateParts::fetchUrlText()
{
    QFETCH(QString, path);
    LocalHttpServer server;
    // The body is UTF-8 encoded, so the first row checks that the client decodes UTF-8.
    server.setRoute("/page", QStringLiteral("Служебные программы: Pultimo-485 4.15").toUtf8());
    // The redirect points to an absolute URL on the same server, so the "redirect followed" row
    // expects the /page text.
    server.setRedirect("/moved", server.webHost() + "/page");
    WorkerWait wait;
    HttpClient http(wait);

    // The 1024-byte cap is far above the page text.
    QTEST(http.FetchUrlText(server.webHost() + path, 1024, std::chrono::seconds(30)), "text");
}

void tst_UpdateParts::fetchTakesAtMostItsLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("fetched");

    // Each size is tried with announced both true and false, so the limit must hold either way.
    QTest::newRow("at the limit, announced") << kLimit << true << true;
    QTest::newRow("at the limit, not announced") << kLimit << false << true;
    QTest::newRow("one byte over, announced") << kLimit + 1 << true << false;
    QTest::newRow("one byte over, not announced") << kLimit + 1 << false << false;
}

void tst_UpdateParts::fetchTakesAtMostItsLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, announced);
    LocalHttpServer server;
    server.setGeneratedRoute("/body", {size, 0, announced, {}});
    WorkerWait wait;
    HttpClient http(wait);

    const QByteArray body =
        http.fetchBytes(server.webHost() + "/body", kLimit, std::chrono::seconds(30));

    // fetched is true only when the whole generated body came back. An over-limit row therefore
    // passes with a truncated or empty result alike.
    QTEST(body.size() == size, "fetched");
}

// A stop from the owner ends the network waits at once, later ones included.
void tst_UpdateParts::stoppedWaitsEndAtOnce()
{
    LocalHttpServer server;
    // The reply to /late is held back (60000) far beyond the 10000 ms bound checked below.
    server.setRoute("/late", "too late", 60000);
    WorkerWait wait;
    HttpClient http(wait);
    // Stopped once the request has come, however long the system takes to send it.
    QTimer stopper;
    // The timer polls every 10 ms and stops the wait only after the server has logged the request.
    // The stop therefore lands while the fetch is waiting, not before it starts.
    connect(&stopper, &QTimer::timeout, &wait, [&] {
        if (!server.requests().isEmpty())
            wait.stop();
    });
    stopper.start(10);

    QElapsedTimer clock;
    clock.start();
    // A stopped fetch returns an empty byte array.
    QCOMPARE(http.fetchBytes(server.webHost() + "/late", 1024, std::chrono::seconds(30)),
             QByteArray());
    // On failure, the message shows the elapsed milliseconds.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ResolveHostIPv4("localhost", wait).toString(), QStringLiteral("0.0.0.0"));
    QVERIFY(!PingHost("127.0.0.1", server.port(), wait));
    // The server logged only the fetch's request.
    QCOMPARE(server.requests(), QStringList{"/late"});
}

void tst_UpdateParts::resolveHostIPv4_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("address");

    QTest::newRow("name") << "localhost"
                          << "127.0.0.1";
    QTest::newRow("address") << "127.0.0.1"
                             << "127.0.0.1";
    // Malformed, so it fails before any lookup leaves the machine.
    QTest::newRow("unresolvable") << "host..invalid"
                                  << "0.0.0.0";
}

void tst_UpdateParts::resolveHostIPv4()
{
    QFETCH(QString, host);
    WorkerWait wait;
    QTEST(ResolveHostIPv4(host, wait).toString(), "address");
}

void tst_UpdateParts::pingHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("answers");

    QTest::newRow("local host") << "127.0.0.1" << true;
    QTest::newRow("unresolvable") << "host..invalid" << false;
}

void tst_UpdateParts::pingHost()
{
    QFETCH(QString, host);
    LocalHttpServer server; // the connect target where ICMP is not allowed
    WorkerWait wait;
    // The loopback row answers because the local server listens on the port given; the malformed
    // name fails.
    QTEST(PingHost(host, server.port(), wait), "answers");
}

void tst_UpdateParts::scriptSignatureVerifies()
{
    // Skipped, not failed, where openssl cannot be found.
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        QSKIP("openssl is not installed");
    QTemporaryDir dir;
    const QString installer = dir.filePath("pultimo.exe");
    QFile file(installer);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 100000 bytes of filler serve as the installer.
    file.write(QByteArray(100000, 'M'));
    file.close();

    QProcess keygen;
    // keygen leaves installer-key.pem in the directory, which the sign step uses. It prints the
    // public key text that is passed on as hex.
    keygen.start(SIGN_INSTALLER, {"keygen", dir.path()});
    QVERIFY(keygen.waitForFinished());
    const QString publicKeyHex = QString::fromLatin1(keygen.readAllStandardOutput()).trimmed();
    QCOMPARE(
        QProcess::execute(SIGN_INSTALLER, {"sign", dir.filePath("installer-key.pem"), installer}),
        0);
    QFile sigFile(installer + ".sig");
    QVERIFY(sigFile.open(QIODevice::ReadOnly));
    const QByteArray signature = sigFile.readAll();

    QVERIFY(verifyInstallerSignature(installer, signature, publicKeyHex));
    // One byte appended after signing must make the same signature and key fail.
    QVERIFY(file.open(QIODevice::Append));
    file.write("!");
    file.close();
    QVERIFY(!verifyInstallerSignature(installer, signature, publicKeyHex));
}

QTEST_MAIN(tst_UpdateParts)
#include "tst_updateparts.moc"
