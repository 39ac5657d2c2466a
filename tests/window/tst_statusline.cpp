#include "exchangetexts.h"
#include "linemonitor.h"
#include "middleelidedlabel.h"
#include "porttexts.h"
#include "systemlook.h"
#include "windowfixture.h"
#include "windowtexts.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>

namespace {

// A port's stable name, longer than the window is wide at any of these sizes.
const QString kStableName =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");

// The status line's panel, laid out for the text it has just been given.
MiddleElidedLabel *showStatus(WindowFixture &fixture, const QString &text)
{
    fixture.window->ShowStatus(text);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return fixture.find<MiddleElidedLabel>("StatusPanel");
}

void askForToolTip(MiddleElidedLabel *panel)
{
    const QPoint middle = panel->rect().center();
    QHelpEvent help(QEvent::ToolTip, middle, panel->mapToGlobal(middle));
    QCoreApplication::sendEvent(panel, &help);
}

// The line monitor, opened as the operator would.
LineMonitor *openMonitor(WindowFixture &fixture)
{
    fixture.click("monitorButton");
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *monitor = qobject_cast<LineMonitor *>(window))
            return monitor;
    }
    return nullptr;
}

QString savedText(LineMonitor &monitor, const QString &path)
{
    if (!monitor.saveTo(path).isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The status line at every system font size: a text is shown whole, or, where it cannot be,
// gives way in its middle with the whole of it in the tool tip and in the line monitor; the
// port's field and the tools' buttons stay whole.
class StatusLineTest : public QObject
{
    Q_OBJECT

private slots:
    void textIsWholeInTheLineOrInItsToolTipAndTheMonitor_data();
    void textIsWholeInTheLineOrInItsToolTipAndTheMonitor();
    void portAndToolsStayWholeBesideTheLine_data();
    void portAndToolsStayWholeBesideTheLine();
    void theSameOnSmallScreens_data();
    void theSameOnSmallScreens();
};

void StatusLineTest::textIsWholeInTheLineOrInItsToolTipAndTheMonitor_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("counters");
    QTest::addColumn<bool>("mayBeCut");

    // What the line says day to day is read whole; only a port's stable name is longer than it.
    const struct
    {
        const char *name;
        QString text;
        bool counters;
        bool mayBeCut;
    } texts[] = {
        {"device found", ExchangeTexts::foundDevice(5, true), false, false},
        {"device found, with counters", ExchangeTexts::foundDevice(5, true), true, false},
        {"serial port lost", PortTexts::awaitingPort().arg(QStringLiteral("/tmp/ttyDEV")), false,
         false},
        {"network port lost",
         PortTexts::awaitingPort().arg(QStringLiteral("rfc2217://127.0.0.1:4641")), false, false},
        {"stable name missing",
         WindowTexts::portMissing().arg(kStableName, QStringLiteral("Настройка"),
                                        LineToolTexts::scanButton()),
         false, true},
        {"stable name for this run", WindowTexts::portForThisRun().arg(kStableName), false, true},
    };
    for (int points = 8; points <= 14; ++points) {
        for (const auto &text : texts)
            QTest::addRow("%d pt, %s", points, text.name)
                << points << text.text << text.counters << text.mayBeCut;
    }
}

void StatusLineTest::textIsWholeInTheLineOrInItsToolTipAndTheMonitor()
{
    QFETCH(int, points);
    QFETCH(QString, text);
    QFETCH(bool, counters);
    QFETCH(bool, mayBeCut);
    SystemLook::useFontSize(points);
    WindowFixture fixture(0);
    if (counters)
        QTest::keyClick(fixture.window.get(), Qt::Key_E);

    // Told twice, as a lasting state is.
    showStatus(fixture, text);
    MiddleElidedLabel *panel = showStatus(fixture, text);
    const QString whole = panel->text();
    QVERIFY(whole.startsWith(text));
    const QString shown = panel->shownText();
    QVERIFY2(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width(),
             qPrintable(shown));
    LineMonitor *monitor = openMonitor(fixture);
    QVERIFY(monitor);
    const QString notes =
        monitor->findChild<QPlainTextEdit *>(QStringLiteral("notes"))->toPlainText();
    if (shown == whole) {
        QVERIFY2(!notes.contains(text), qPrintable(notes));
        return;
    }
    QVERIFY2(mayBeCut, qPrintable(QStringLiteral("cut: ") + shown));
    // Both ends in view; the whole text in the tool tip and, once, in the monitor's notes.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.startsWith(whole.left(4)) && shown.endsWith(whole.right(4)), qPrintable(shown));
    QCOMPARE(notes.count(whole), 1);
    // Apart from the transactions: the files they are saved to stay as they are.
    for (const char *name : {"trace.csv", "trace.txt"}) {
        const QString saved = savedText(*monitor, fixture.folder.filePath(QLatin1String(name)));
        QVERIFY2(!saved.isEmpty() && !saved.contains(text), qPrintable(saved));
    }
    askForToolTip(panel);
    QTRY_COMPARE(QToolTip::text(), whole);
    QToolTip::hideText();
}

void StatusLineTest::portAndToolsStayWholeBesideTheLine_data()
{
    SystemLook::addFontSizes();
}

void StatusLineTest::portAndToolsStayWholeBesideTheLine()
{
    QFETCH(int, points);
    SystemLook::useFontSize(points);
    WindowFixture fixture(0);
    QWidget *window = fixture.window.get();
    MiddleElidedLabel *panel =
        showStatus(fixture, WindowTexts::portMissing().arg(kStableName, QStringLiteral("Настройка"),
                                                           LineToolTexts::scanButton()));
    // The stable name of a port is longer than the window is wide at any of these sizes.
    QVERIFY(panel->isCut());

    const QRect panelArea(panel->mapTo(window, QPoint()), panel->size());
    for (const char *name : {"PortField", "scanButton", "monitorButton"}) {
        auto *button = fixture.find<QToolButton>(name);
        const QRect area(button->mapTo(window, QPoint()), button->size());
        QVERIFY2(button->isVisible() && window->rect().contains(area), name);
        QVERIFY2(!area.intersects(panelArea), name);
        QVERIFY2(button->width() >= button->sizeHint().width(), name);
    }
    QVERIFY(
        fixture.find<QToolButton>("PortField")->toolTip().contains(fixture.simulator.portPath()));
}

void StatusLineTest::theSameOnSmallScreens_data()
{
    SystemLook::addSmallScreens();
}

void StatusLineTest::theSameOnSmallScreens()
{
    QFETCH(QSize, screen);
    if (SystemLook::isCopy())
        QSKIP("the copy on another screen runs only the font sizes");
    SystemLook::verifyPasses({QStringLiteral("textIsWholeInTheLineOrInItsToolTipAndTheMonitor"),
                              QStringLiteral("portAndToolsStayWholeBesideTheLine")},
                             "1", screen);
}

QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
