#include "httpclient.h"
#include "installersignature.h"
#include "localhttpserver.h"
#include "support.h"
#include "updateform.h"
#include "updateshared.h"
#include "versionrows.h"
#include "versionscan.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class tst_UpdateParts : public QObject
{
    Q_OBJECT

private slots:
    void scanVersionReadsBehindTheFirstName_data() { addVersionRows(); }
    void scanVersionReadsBehindTheFirstName();

    void notificationAnswers_data();
    void notificationAnswers();
    void dontShowAgainDisablesDownload();

    void fetchUrlText_data();
    void fetchUrlText();

    void resolveHostIPv4_data();
    void resolveHostIPv4();
    void pingHost_data();
    void pingHost();

    void scriptSignatureVerifies();
};

void tst_UpdateParts::scanVersionReadsBehindTheFirstName()
{
    QFETCH(QString, page);
    QFETCH(bool, named);
    QFETCH(QString, found);
    QCOMPARE(scanVersion(kProduct, page), named ? std::optional(found) : std::nullopt);
}

using Action = std::function<void(TForm1 &)>;
Q_DECLARE_METATYPE(Action)

void tst_UpdateParts::notificationAnswers_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("result");

    const auto click = [](const char *name) {
        return Action([name](TForm1 &form) { form.findChild<QPushButton *>(name)->click(); });
    };
    QTest::newRow("Скачать") << click("Button1") << int(UpdateShared::kDownload)
                             << "Скачивание Pultimo-485   4.15" << int(QDialog::Accepted);
    QTest::newRow("Отмена") << click("Button2") << int(UpdateShared::kIdle) << ""
                            << int(QDialog::Rejected);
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
    shared.setUpdateStatusText(QStringLiteral("Проверка обновлений..."));
    TForm1 form(shared);
    form.show();

    action(form);

    QCOMPARE(int(shared.UpdateState()), state);
    QTEST(shared.UpdateStatusText(), "status");
    QTEST(form.result(), "result");
    QVERIFY(!form.isVisible());
}

void tst_UpdateParts::dontShowAgainDisablesDownload()
{
    UpdateShared shared;
    TForm1 form(shared);
    auto *box = form.findChild<QCheckBox *>("CheckBox1");
    auto *download = form.findChild<QPushButton *>("Button1");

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
    QTest::newRow("not found") << "/missing"
                               << "";
}

void tst_UpdateParts::fetchUrlText()
{
    QFETCH(QString, path);
    LocalHttpServer server;
    server.setRoute("/page", QStringLiteral("Служебные программы: Pultimo-485 4.15").toUtf8());
    server.setRedirect("/moved", server.webHost() + "/page");
    HttpClient http;

    QTEST(http.FetchUrlText(server.webHost() + path), "text");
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
    QTEST(ResolveHostIPv4(host).toString(), "address");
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
    QTEST(PingHost(host, server.port()), "answers");
}

void tst_UpdateParts::scriptSignatureVerifies()
{
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        QSKIP("openssl is not installed");
    QTemporaryDir dir;
    const QString installer = dir.filePath("pultimo.exe");
    QFile file(installer);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'M'));
    file.close();

    QProcess keygen;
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
    QVERIFY(file.open(QIODevice::Append));
    file.write("!");
    file.close();
    QVERIFY(!verifyInstallerSignature(installer, signature, publicKeyHex));
}

QTEST_MAIN(tst_UpdateParts)
#include "tst_updateparts.moc"
