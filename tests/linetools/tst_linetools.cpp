#include "cp1251.h"
#include "deviceprofile.h"
#include "linetooltexts.h"
#include "scandialog.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Scans and profile operations on a busy machine.
constexpr int kOperationMs = 60000;

LineDevice device(const QString &spec, const DeviceState &base = {})
{
    const std::optional<LineDevice> device = LineDevice::fromSpec(spec, base);
    if (!device)
        qFatal("bad device spec");
    return *device;
}

// A configuration far from the simulator's defaults in every setting.
DeviceState configured()
{
    DeviceState state;
    state.brightness = 2;
    state.setpoint1 = 55;
    state.setpoint2 = -70;
    state.info = encodeCp1251(QStringLiteral("Насосная №2")).leftJustified(64, ' ');
    state.serialNumber = 4321;
    state.year = 19;
    state.parameterCount = 2;
    state.parameters[0] = {0.1f, 15, 3};
    state.parameters[1] = {1500.0f, 7, 3};
    return state;
}

template <typename T> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

ModalResponder::Answer chooseFile(const QString &path)
{
    return [path](QWidget *window) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        QVERIFY2(dialog, window->metaObject()->className());
        // Typed into the name field, as the operator would.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    };
}

// Column `column` of every row, with the setting's name in front.
QStringList column(QWidget *dialog, int column)
{
    auto *table = child<QTableWidget>(dialog, "ProfileTable");
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, 0)->text() + u'=' + table->item(row, column)->text();
    return cells;
}

QStringList states(QWidget *dialog)
{
    return column(dialog, 3);
}

// Waits until the profile dialog's operation under way has ended (the write button comes back).
void settle(QWidget *dialog)
{
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(dialog, "WriteButton")->isEnabled(), kOperationMs);
}

} // namespace

class TestLineTools : public QObject
{
    Q_OBJECT

private slots:
    void scanListsTheLineAndPickingSetsTheWindowsLine();
    void profileOfOneDeviceIsCopiedToAnother_data();
    void profileOfOneDeviceIsCopiedToAnother();
};

void TestLineTools::scanListsTheLineAndPickingSetsTheWindowsLine()
{
    // The window talks Modbus at 9600 bit/s; neither device would hear it.
    WindowFixture fixture(kProtocolModbus);
    fixture.simulator.setDevices({device("ks:5@19200"), device("mb:12@4800")});
    QList<FoundDevice> listed;
    fixture.answers << [&](QWidget *window) {
        auto *dialog = qobject_cast<ScanDialog *>(window);
        QVERIFY2(dialog, window->metaObject()->className());
        QTRY_VERIFY_WITH_TIMEOUT(!child<QPushButton>(dialog, "StopButton")->isEnabled(),
                                 kOperationMs);
        listed = dialog->devices();
        auto *table = child<QTableWidget>(dialog, "DeviceTable");
        QCOMPARE(table->rowCount(), 2);
        const QList<QTableWidgetItem *> address = table->findItems("5", Qt::MatchExactly);
        QVERIFY(!address.isEmpty());
        table->selectRow(address.first()->row());
        child<QPushButton>(dialog, "PickButton")->click();
    };
    fixture.find<QAction>("ScanAction")->trigger();

    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("ScanDialog")});
    QCOMPARE(listed.size(), 2);
    std::sort(listed.begin(), listed.end(),
              [](const FoundDevice &a, const FoundDevice &b) { return a.address < b.address; });
    const DeviceState defaults;
    QCOMPARE(listed[0].baud, 19200);
    QCOMPARE(listed[0].protocol, kProtocolNative);
    QVERIFY(listed[0].serial == defaults.serialNumber);
    QCOMPARE(listed[1].baud, 4800);
    QCOMPARE(listed[1].protocol, kProtocolModbus);
    QCOMPARE(listed[1].address, 12);

    // The window now reaches the picked device: its speed, protocol and address are in force.
    QCOMPARE(fixture.find<QLineEdit>("EditAdr")->text(), QStringLiteral("5"));
    QVERIFY(fixture.window->windowTitle().contains(LineToolTexts::kNativeProtocol));
    QVERIFY(fixture.window->windowTitle().contains(QStringLiteral("19200")));
    fixture.click("BitBtn3");
    QTRY_COMPARE_WITH_TIMEOUT(fixture.find<QLineEdit>("Edit2")->text(), QStringLiteral("5"),
                              kOperationMs);
    QCOMPARE(fixture.boxes.size(), 1);
}

void TestLineTools::profileOfOneDeviceIsCopiedToAnother_data()
{
    QTest::addColumn<bool>("withIdentity");
    QTest::newRow("configuration only") << false;
    QTest::newRow("with identity ticked") << true;
}

void TestLineTools::profileOfOneDeviceIsCopiedToAnother()
{
    QFETCH(bool, withIdentity);
    WindowFixture fixture(kProtocolNative, {}, false);
    fixture.simulator.setDevices({device("ks:3", configured()), device("ks:8")});
    fixture.start();
    fixture.typeAddress(QStringLiteral("3"));
    const QString file = fixture.folder.filePath(QStringLiteral("unit.json"));

    QStringList saved;
    fixture.answers << chooseFile(file) << [&](QWidget *dialog) {
        QVERIFY2(dialog->inherits("ProfileDialog"), dialog->metaObject()->className());
        const auto state = [dialog] { return child<QLabel>(dialog, "ProfileState")->text(); };
        QTRY_VERIFY2_WITH_TIMEOUT(state().startsWith(LineToolTexts::profileSaved().arg(file)),
                                  qPrintable(state()), kOperationMs);
        saved = column(dialog, 2);
        child<QPushButton>(dialog, "CloseButton")->click();
    };
    fixture.find<QPushButton>("SaveProfileButton")->click();
    QVERIFY(saved.contains(QStringLiteral("Уставка 2, %=-70")));
    QFile json(file);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const ProfileParse parse = profileFromJson(json.readAll());
    QVERIFY2(parse.profile, qPrintable(parse.error));
    QVERIFY(parse.profile->serial == 4321);

    fixture.typeAddress(QStringLiteral("8"));
    QStringList before;
    QStringList after;
    fixture.answers << chooseFile(file) << [&](QWidget *dialog) {
        QVERIFY2(dialog->inherits("ProfileDialog"), dialog->metaObject()->className());
        settle(dialog);
        child<QCheckBox>(dialog, "IdentityBox")->setChecked(withIdentity);
        settle(dialog);
        before = states(dialog);
        child<QPushButton>(dialog, "WriteButton")->click();
        settle(dialog);
        after = states(dialog);
        child<QPushButton>(dialog, "CloseButton")->click();
    };
    fixture.find<QPushButton>("LoadProfileButton")->click();

    const QString differs = u'=' + LineToolTexts::stateDiffers();
    QVERIFY2(before.contains(QStringLiteral("Параметр 1: шкала") + differs),
             qPrintable(before.join(u'\n')));
    QVERIFY(before.contains(QStringLiteral("Информация") + differs));
    QCOMPARE(before.contains(LineToolTexts::scanSerial() + differs), withIdentity);
    QVERIFY(!before.join(u'\n').contains(QStringLiteral("Сетевой адрес")));
    QCOMPARE(after.size(), before.size());
    QVERIFY2(std::all_of(after.begin(), after.end(),
                         [](const QString &row) {
                             return row.endsWith(u'=' + LineToolTexts::stateEqual());
                         }),
             qPrintable(after.join(u'\n')));

    const DeviceState source = fixture.simulator.state(0);
    const DeviceState target = fixture.simulator.state(1);
    QCOMPARE(target.parameters[1].scale, source.parameters[1].scale);
    QCOMPARE(target.info, source.info);
    QCOMPARE(target.serialNumber == source.serialNumber, withIdentity);
    QCOMPARE(target.address, 8);
    // No error box: only the two file dialogs and the two profile dialogs came up.
    QCOMPARE(fixture.boxes.size(), 4);

    // The window has its line back.
    fixture.click("BitBtn3");
    QTRY_COMPARE_WITH_TIMEOUT(fixture.find<QLineEdit>("Edit2")->text(), QStringLiteral("8"),
                              kOperationMs);
}

QTEST_MAIN(TestLineTools)
#include "tst_linetools.moc"
