#include "windowfixture.h"

#include <QTest>

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAgainstTheSimulatorAndReadsTheBrightness();
};

void MainWindowTest::startsAgainstTheSimulatorAndReadsTheBrightness()
{
    WindowFixture fixture;
    QVERIFY(fixture.boxes.isEmpty());
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), QStringLiteral("Операция выполнена успешно"));
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
