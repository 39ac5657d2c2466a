/*
 * Drives TSettingForm modally through a ModalResponder, which acts on the dialog once it is up and
 * ends by pressing Button1, and then checks what reached the apply callback. The port list is fed
 * by adapterAndBuiltIn: a built-in port, a USB adapter and the adapter's long stable path. One
 * test reads that path's row, tool tip and middle-elided field and checks that the whole path is
 * applied. Data rows check which typed or offered port text is applied as a network address, and
 * when a reply time-out comes with it.
 */
#include "middleelidedlineedit.h"
#include "modalresponder.h"
#include "settingsform.h"
#include "windowtexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// Wider than the port field, so the field must elide it.
const QString kStable =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");

QList<PortEntry> adapterAndBuiltIn()
{
    // The stable path repeats the adapter's description, maker and serial, so only its name tells
    // the two apart. It comes third, which puts it in row 2.
    return {{QStringLiteral("ttyS0"), QStringLiteral("16550A"), {}, {}, false, false},
            {QStringLiteral("ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
             QStringLiteral("A10K3XYZ"), true, false},
            {kStable, QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
             QStringLiteral("A10K3XYZ"), true, true}};
}

// What the port list showed while the dialog was up.
struct PortListSeen
{
    QStringList row;
    QString tooltip;
    QString shown;
    // True when the shown text, measured in the field's own font, is no wider than the field.
    bool fits = false;
    // True when the drop-down's minimum width exceeds the box, so the open list has room for whole
    // names.
    bool listWiderThanField = false;
};

} // namespace

// The settings dialog's port list: which port is which, and a long stable name kept readable.
class SettingsFormTest : public QObject
{
    Q_OBJECT

private slots:
    void portListTellsThePortsApartAndKeepsLongNamesReadable();
    void serialServerIsChosenByItsAddress_data();
    void serialServerIsChosenByItsAddress();
};

void SettingsFormTest::portListTellsThePortsApartAndKeepsLongNamesReadable()
{
    QWidget mainWindow;
    QList<SettingsChoice> applied;
    TSettingForm dialog(
        &mainWindow,
        [&](const SettingsChoice &choice) {
            applied << choice;
            return true;
        },
        &adapterAndBuiltIn);

    PortListSeen seen;
    QStringList log;
    const ModalResponder responder(
        log, {[&](QWidget *window) {
            auto *ports = window->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
            auto *field = qobject_cast<MiddleElidedLineEdit *>(ports->lineEdit());
            QVERIFY(field);
            // An exact match, so only the stable path's own entry is found.
            const int stableRow = ports->findText(kStable, Qt::MatchExactly);
            QCOMPARE(stableRow, 2);
            for (int column = 0; column < ports->model()->columnCount(); ++column)
                seen.row << ports->model()->index(stableRow, column).data().toString();
            ports->setFocus();
            ports->setCurrentIndex(stableRow);
            field->clearFocus(); // the field is left: it shows the name elided
            seen.tooltip = ports->toolTip();
            seen.shown = field->shownText();
            // Measured after the field has lost focus, so it is the elided text as drawn that must
            // fit.
            seen.fits = field->fontMetrics().horizontalAdvance(seen.shown) <= field->width();
            seen.listWiderThanField = ports->view()->minimumWidth() > ports->width();
            // Accepting is what hands the choice to the apply callback checked below.
            ModalResponder::click(QStringLiteral("Button1"))(window);
        }});
    // Returns only once the responder has accepted the dialog, so every value it recorded is in
    // place for the checks below.
    dialog.showSettings(QStringLiteral("ttyS0"), QStringLiteral("ttyS0"), 3, 1, 370);

    // Only the settings dialog came up, with no message box on the way.
    QCOMPARE(log, QStringList{QStringLiteral("TSettingForm")});
    QCOMPARE(seen.row, QStringList({kStable, "FT232R USB UART", "FTDI", "A10K3XYZ"}));
    QVERIFY2(seen.tooltip.startsWith(kStable + QLatin1Char('\n')), qPrintable(seen.tooltip));
    QVERIFY2(seen.tooltip.contains(QStringLiteral("A10K3XYZ")), qPrintable(seen.tooltip));
    // Both ends of the path stay in view, the middle gives way.
    QVERIFY2(seen.shown.startsWith(QStringLiteral("/d")), qPrintable(seen.shown));
    QVERIFY2(seen.shown.endsWith(QStringLiteral("t0")), qPrintable(seen.shown));
    // U+2026 is the ellipsis put where the middle of the path gave way.
    QVERIFY2(seen.shown.contains(QChar(0x2026)), qPrintable(seen.shown));
    QVERIFY(seen.fits);
    QVERIFY(seen.listWiderThanField);
    // Whatever the field shows, the port chosen is the whole name.
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied[0].portText, kStable);
    QVERIFY(applied[0].portListed);
}

void SettingsFormTest::serialServerIsChosenByItsAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("host"); // typed into the network fields when not empty
    QTest::addColumn<QString>("applied");
    QTest::addColumn<int>("timeout"); // 0: none offered

    // A plain device name hides the network fields, and the time-out set in the dialog is not
    // applied.
    QTest::newRow("serial port: no time-out offered") << "ttyS0"
                                                      << ""
                                                      << "ttyS0" << 0;
    QTest::newRow("server typed whole") << "rfc2217://10.0.0.5:4001"
                                        << ""
                                        << "rfc2217://10.0.0.5:4001" << 900;
    // Choosing the network entry and typing only a host gives an rfc2217 address, with TCP port
    // 4001 added by the form.
    QTest::newRow("server by its fields") << WindowTexts::networkPortEntry() << "gw.plant"
                                          << "rfc2217://gw.plant:4001" << 900;
    // Its open then says what is wrong with it.
    QTest::newRow("address without a TCP port, as typed") << "tcp://gw"
                                                          << ""
                                                          << "tcp://gw" << 900;
}

void SettingsFormTest::serialServerIsChosenByItsAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, host);
    QFETCH(QString, applied);
    QFETCH(int, timeout);
    QWidget mainWindow;
    QList<SettingsChoice> choices;
    TSettingForm dialog(
        &mainWindow,
        [&](const SettingsChoice &choice) {
            choices << choice;
            return true;
        },
        &adapterAndBuiltIn);
    bool fieldsShown = false;
    QStringList log;
    const ModalResponder responder(
        log, {[&](QWidget *window) {
            // Put into the editable box as if typed, before the network fields' visibility is
            // read.
            window->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(typed);
            auto *fields = window->findChild<QWidget *>(QStringLiteral("NetworkPortFields"));
            fieldsShown = fields->isVisible();
            if (!host.isEmpty())
                QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("NetworkHost")),
                                 host);
            // Set in every row, so the applied choice shows whether the form passes it on: 900 for
            // a network address, none for a serial port.
            window->findChild<QSpinBox *>(QStringLiteral("ReplyTimeout"))->setValue(900);
            ModalResponder::click(QStringLiteral("Button1"))(window);
        }});
    dialog.showSettings(QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB0"), 3, 1, 370);

    QCOMPARE(choices.size(), 1);
    QCOMPARE(fieldsShown, timeout != 0);
    QCOMPARE(choices[0].portText, applied);
    // value_or(0) lets an unset time-out match the rows that expect none.
    QCOMPARE(choices[0].replyTimeoutMs.value_or(0), timeout);
}

QTEST_MAIN(SettingsFormTest)
#include "tst_settingsform.moc"
