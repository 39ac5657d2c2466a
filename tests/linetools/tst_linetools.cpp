#include "appconfig.h"
#include "commissioningdialog.h"
#include "commissioningreport.h"
#include "cp1251.h"
#include "deviceprofile.h"
#include "exchangetexts.h"
#include "linemonitor.h"
#include "linetooltexts.h"
#include "linetracemodel.h"
#include "scandialog.h"
#include "windowfixture.h"
#include "windowtexts.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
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

// Answers a file dialog with `path`, once it is seen to start in `startFolder`.
ModalResponder::Answer chooseFile(const QString &path, const QString &startFolder)
{
    return [path, startFolder](QWidget *window) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        QVERIFY2(dialog, window->metaObject()->className());
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(startFolder).canonicalFilePath());
        ModalResponder::typeFileName(path)(dialog);
    };
}

// The monitor the window's status line opens, with the transactions of the line so far.
LineMonitor *openMonitor(WindowFixture &fixture)
{
    fixture.click("monitorButton");
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *monitor = qobject_cast<LineMonitor *>(widget))
            return monitor;
    return nullptr;
}

// The commissioning dialog the window's menu brings up; it is not modal.
CommissioningDialog *openCommissioning(WindowFixture &fixture)
{
    fixture.find<QAction>("CommissionAction")->trigger();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<CommissioningDialog *>(widget);
            dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A plan of the given rows in the fixture's folder.
QString writePlan(WindowFixture &fixture, const QByteArray &rows)
{
    const QString path = fixture.folder.filePath(QStringLiteral("plan.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("address,serial,year,profile\n" + rows) < 0)
        qFatal("plan not written");
    return path;
}

// The column of a table under the heading `title`.
int columnOf(const QTableWidget *table, const char *title)
{
    for (int column = 0; column < table->columnCount(); ++column)
        if (table->horizontalHeaderItem(column)->text() == QString::fromUtf8(title))
            return column;
    qFatal("no such column");
}

// Every column of the scan dialog's table shows its heading whole, side by side in the table.
void verifyColumnsWhole(QWidget *dialog)
{
    auto *table = child<QTableWidget>(dialog, "DeviceTable");
    const QHeaderView *header = table->horizontalHeader();
    int total = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(table->horizontalHeaderItem(column)->text()));
        total += header->sectionSize(column);
    }
    QVERIFY2(total <= table->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(total).arg(table->viewport()->width())));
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
    void discoveryThatFindsNothingOffersTheScan_data();
    void discoveryThatFindsNothingOffersTheScan();
    void profileOfOneDeviceIsCopiedToAnother_data();
    void profileOfOneDeviceIsCopiedToAnother();
    void commissioningRunsAPlanFromTheWindow();
    void commissioningDialogSaysWhatItsFieldsAre();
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
        verifyColumnsWhole(dialog);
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
    // Beside the line monitor, at the end of the menu's row.
    auto *scan = fixture.find<QAbstractButton>("scanButton");
    QVERIFY(scan->isVisible());
    QCOMPARE(scan->parentWidget(), fixture.find<QWidget>("monitorButton")->parentWidget());
    LineMonitor *monitor = openMonitor(fixture);
    QVERIFY(monitor);
    scan->click();

    QCOMPARE(fixture.boxes, QStringList{QStringLiteral("ScanDialog")});
    // The monitor saw every request of the scan, with the replies of both devices.
    const LineTraceModel::Counters counters = monitor->model().counters();
    const int tries = int(kLineSpeeds.size()) * 2;
    QVERIFY2(counters.requests >= tries, qPrintable(QString::number(counters.requests)));
    QVERIFY(counters.requests - counters.noReplies - counters.checksumErrors >= 2);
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

void TestLineTools::discoveryThatFindsNothingOffersTheScan_data()
{
    QTest::addColumn<bool>("scan");
    QTest::newRow("scan") << true;
    QTest::newRow("no scan") << false;
}

void TestLineTools::discoveryThatFindsNothingOffersTheScan()
{
    QFETCH(bool, scan);
    // The device listens at another speed than the window's: the discovery hears nothing.
    WindowFixture fixture(kProtocolModbus);
    fixture.simulator.setDevices({device("ks:5@19200")});
    bool picked = false;
    fixture.answers << ModalResponder::accept(); // "Прибор не отвечает"
    // Answered once the responder's turn is over: a yes opens the scan's own modal dialog.
    fixture.answers << WindowFixture::later([scan](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        box->button(scan ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    fixture.answers << [&](QWidget *window) {
        auto *dialog = qobject_cast<ScanDialog *>(window);
        QVERIFY2(dialog, window->metaObject()->className());
        QTRY_VERIFY_WITH_TIMEOUT(!child<QPushButton>(dialog, "StopButton")->isEnabled(),
                                 kOperationMs);
        auto *table = child<QTableWidget>(dialog, "DeviceTable");
        QCOMPARE(table->rowCount(), 1);
        table->selectRow(0);
        child<QPushButton>(dialog, "PickButton")->click();
        picked = true;
    };
    fixture.click("BitBtn21");

    const QStringList asked = {ExchangeTexts::noReply() + u' ', WindowTexts::offerLineScan()};
    QTRY_COMPARE_WITH_TIMEOUT(fixture.boxes.mid(0, 2), asked, kOperationMs);
    if (!scan) {
        QTest::qWait(500);
        QCOMPARE(fixture.boxes, asked);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(picked, kOperationMs);
    QCOMPARE(fixture.boxes, asked + QStringList{QStringLiteral("ScanDialog")});
    QTRY_VERIFY(fixture.window->windowTitle().contains(QStringLiteral("19200")));
    QCOMPARE(fixture.find<QLineEdit>("EditAdr")->text(), QStringLiteral("5"));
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
    // The first file dialog starts in the configuration folder, the next in the last one used.
    fixture.answers << chooseFile(file, configFolder()) << [&](QWidget *dialog) {
        QVERIFY2(dialog->inherits("ProfileDialog"), dialog->metaObject()->className());
        const auto state = [dialog] { return child<QLabel>(dialog, "ProfileState")->text(); };
        QTRY_VERIFY2_WITH_TIMEOUT(state().startsWith(LineToolTexts::profileSaved().arg(file)),
                                  qPrintable(state()), kOperationMs);
        saved = column(dialog, 2);
        child<QPushButton>(dialog, "CloseButton")->click();
    };
    fixture.find<QPushButton>("SaveProfileButton")->click();
    // The parameters page's names: "max" is the first setpoint, "min" the second.
    QVERIFY2(saved.contains(QStringLiteral("Уставка min, %=-70")), qPrintable(saved.join(u'\n')));
    QVERIFY(saved.contains(QStringLiteral("Уставка max, %=55")));
    QFile json(file);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const ProfileParse parse = profileFromJson(json.readAll());
    QVERIFY2(parse.profile, qPrintable(parse.error));
    QVERIFY(parse.profile->serial == 4321);

    fixture.typeAddress(QStringLiteral("8"));
    QStringList before;
    QStringList after;
    fixture.answers << chooseFile(file, fixture.folder.path()) << [&](QWidget *dialog) {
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

void TestLineTools::commissioningRunsAPlanFromTheWindow()
{
    // Three units at their factory state one after another; the second refuses its factory
    // number until the operator has mended it.
    WindowFixture fixture(kProtocolNative);
    QList<DeviceState> units(3);
    for (qsizetype i = 0; i < units.size(); ++i)
        units[i].serialNumber = uint16_t(1001 + i);
    units[1].factoryNumberLocked = true;
    fixture.simulator.setDevices({LineDevice{units[0]}});
    const QString plan = writePlan(fixture, "2,501,2026,\n3,502,2026,\n4,503,2026,\n");
    const QString report = fixture.folder.filePath(QStringLiteral("report.csv"));

    QStringList colours;
    QPointer<CommissioningDialog> dialog = openCommissioning(fixture);
    QVERIFY(dialog);
    auto *table = child<QTableWidget>(dialog, "PlanTable");
    auto *step = child<QLabel>(dialog, "StepLabel");
    QVERIFY(step->font().pointSize() >= 16);
    const auto rowColour = [table](int row) {
        return table->item(row, 0)->background().color().name();
    };
    const auto cell = [table](int row, const char *column) {
        return table->item(row, columnOf(table, column))->text();
    };
    child<QLineEdit>(dialog, "PlanEdit")->setText(plan);
    child<QLineEdit>(dialog, "ReportEdit")->setText(report);
    child<QPushButton>(dialog, "StartButton")->click();
    QCOMPARE(table->rowCount(), 3);
    QVERIFY2(step->text().contains(QStringLiteral("подключите прибор")), qPrintable(step->text()));

    // Not modal: the monitor opens during the run, the window's parts that use the line wait.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    LineMonitor *monitor = openMonitor(fixture);
    QVERIFY(monitor);
    QTRY_VERIFY(monitor->isVisible());
    QVERIFY(!fixture.find<QWidget>("BitBtn1")->isEnabled());
    QVERIFY(!fixture.find<QWidget>("scanButton")->isEnabled());
    // A second choice of the menu brings the same dialog up.
    fixture.find<QAction>("CommissionAction")->trigger();
    QCOMPARE(openCommissioning(fixture), dialog.data());

    QTRY_VERIFY_WITH_TIMEOUT(table->item(0, 0)->background() != QBrush(), kOperationMs);
    colours << rowColour(0);
    QCOMPARE(cell(0, "Результат"), resultText(UnitResult::Ok));
    fixture.simulator.setDevices({LineDevice{units[1]}});
    auto *retry = child<QPushButton>(dialog, "RetryButton");
    QTRY_VERIFY_WITH_TIMEOUT(retry->isEnabled(), kOperationMs);
    colours << rowColour(1);
    QVERIFY2(step->text().contains(QStringLiteral("Повторить")), qPrintable(step->text()));
    // The result in the window's language, and why, in the table as in the report.
    QCOMPARE(cell(1, "Результат"), resultText(UnitResult::Refused));
    QVERIFY2(cell(1, "Причина").startsWith(QStringLiteral("identity: ")),
             qPrintable(cell(1, "Причина")));
    fixture.simulator.setFactoryNumberLocked(false);
    retry->click();
    QTRY_COMPARE_WITH_TIMEOUT(rowColour(1), colours.first(), kOperationMs);
    QCOMPARE(cell(1, "Причина"), QString());
    fixture.simulator.setDevices({LineDevice{units[2]}});
    auto *folder = child<QLabel>(dialog, "FolderLabel");
    QTRY_VERIFY_WITH_TIMEOUT(!folder->text().isEmpty(), kOperationMs);
    colours << rowColour(2);
    QVERIFY2(folder->text().contains(fixture.folder.path()), qPrintable(folder->text()));
    QCOMPARE(step->text(), LineToolTexts::commissionDone().arg(3).arg(3));
    QVERIFY(!child<QPushButton>(dialog, "StopButton")->isEnabled());
    child<QPushButton>(dialog, "CloseButton")->click();
    QTRY_VERIFY(!dialog);

    QCOMPARE(fixture.boxes, QStringList());
    QCOMPARE(colours.size(), 3);
    QVERIFY(colours[0] != colours[1]);
    QCOMPARE(colours[2], colours[0]);
    QCOMPARE(fixture.simulator.state().address, 4);
    QCOMPARE(fixture.simulator.state().serialNumber, 503);
    QVERIFY(QFile::exists(fixture.folder.filePath(QStringLiteral("report.html"))));

    // The window has its line back.
    QVERIFY(fixture.find<QWidget>("BitBtn1")->isEnabled());
    fixture.typeAddress(QStringLiteral("4"));
    fixture.click("BitBtn3");
    QTRY_COMPARE_WITH_TIMEOUT(fixture.find<QLineEdit>("Edit2")->text(), QStringLiteral("4"),
                              kOperationMs);
}

void TestLineTools::commissioningDialogSaysWhatItsFieldsAre()
{
    WindowFixture fixture(kProtocolNative);
    // A silent line: a run waits for a unit.
    fixture.simulator.setSilent(true);
    QPointer<CommissioningDialog> dialog = openCommissioning(fixture);
    const qint64 heardBefore = fixture.simulator.receivedCount();
    QVERIFY(dialog);
    for (const char *field : {"Plan", "Report", "Profile"}) {
        const QString name = QLatin1String(field);
        auto *label = dialog->findChild<QLabel *>(name + QStringLiteral("Label"));
        QVERIFY2(label && !label->text().isEmpty(), field);
        QCOMPARE(label->buddy(), dialog->findChild<QLineEdit *>(name + QStringLiteral("Edit")));
    }
    // The report's button is named for the report, not for the line's protocol.
    QCOMPARE(child<QPushButton>(dialog, "ReportButton")->text(), QStringLiteral("Отчёт…"));
    auto *table = child<QTableWidget>(dialog, "PlanTable");
    auto *step = child<QLabel>(dialog, "StepLabel");
    auto *planEdit = child<QLineEdit>(dialog, "PlanEdit");
    auto *start = child<QPushButton>(dialog, "StartButton");

    start->click();
    QCOMPARE(step->text(), LineToolTexts::commissionNoPlan());

    // The plan's rows show once it is chosen, before the run.
    planEdit->setText(writePlan(fixture, "2,501,2026,\n3,,,\n"));
    QTest::keyClick(planEdit, Qt::Key_Return);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, columnOf(table, "Адрес"))->text(), QStringLiteral("3"));
    QCOMPARE(step->text(), QString());
    start->click();
    QCOMPARE(step->text(), LineToolTexts::commissionNoReport());
    QCOMPARE(fixture.simulator.receivedCount(), heardBefore);

    // A plan that will not read says why, and shows no rows.
    planEdit->setText(fixture.folder.filePath(QStringLiteral("none.csv")));
    QTest::keyClick(planEdit, Qt::Key_Return);
    QCOMPARE(table->rowCount(), 0);
    QVERIFY2(step->text().contains(QStringLiteral("none.csv")), qPrintable(step->text()));

    // Stopped while it waits for a unit.
    planEdit->setText(fixture.folder.filePath(QStringLiteral("plan.csv")));
    child<QLineEdit>(dialog, "ReportEdit")->setText(fixture.folder.filePath("report.csv"));
    start->click();
    QTRY_VERIFY(child<QPushButton>(dialog, "StopButton")->isEnabled());
    child<QPushButton>(dialog, "StopButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(step->text(), LineToolTexts::commissionStopped(), kOperationMs);
    QVERIFY(start->isEnabled());

    // The window closed during a run ends the run and the dialog with it.
    const qint64 heard = fixture.simulator.receivedCount();
    start->click();
    // While it looks for a unit on the line.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.simulator.receivedCount() > heard, kOperationMs);
    fixture.close();
    QVERIFY(!dialog);
    QCOMPARE(fixture.boxes, QStringList());
}

QTEST_MAIN(TestLineTools)
#include "tst_linetools.moc"
