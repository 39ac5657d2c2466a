#include "exchangetexts.h"
#include "middleelidedlabel.h"
#include "porttexts.h"
#include "windowfixture.h"
#include "windowtexts.h"

#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>

// The status line at every system font size: a text too long for it gives way in its middle with
// the whole of it as the tool tip, and the port field and the buttons beside it stay whole.
class StatusLineTest : public QObject
{
    Q_OBJECT

private slots:
    void textsGiveWayInTheirMiddleBesideWholeButtons_data();
    void textsGiveWayInTheirMiddleBesideWholeButtons();
};

void StatusLineTest::textsGiveWayInTheirMiddleBesideWholeButtons_data()
{
    QTest::addColumn<int>("points");
    for (int points = 8; points <= 14; ++points)
        QTest::addRow("%d pt", points) << points;
}

void StatusLineTest::textsGiveWayInTheirMiddleBesideWholeButtons()
{
    QFETCH(int, points);
    QFont font = QApplication::font();
    font.setPointSize(points);
    QApplication::setFont(font);
    WindowFixture fixture(0);
    auto *bar = fixture.find<QStatusBar>("StatusBar1");
    auto *panel = fixture.find<MiddleElidedLabel>("StatusPanel");

    const QStringList texts{
        ExchangeTexts::foundDevice(5, true),
        PortTexts::awaitingPort().arg(QStringLiteral("/tmp/ttyDEV")),
        PortTexts::awaitingPort().arg(QStringLiteral("rfc2217://127.0.0.1:4641")),
        WindowTexts::portMissing().arg(
            QStringLiteral("/dev/serial/by-id/"
                           "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"),
            QStringLiteral("Настройка"), QStringLiteral("Поиск"))};
    int elided = 0;
    for (const QString &text : texts) {
        fixture.window->ShowStatus(text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString shown = panel->shownText();
        QVERIFY2(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width(),
                 qPrintable(shown));
        if (shown == text)
            continue;
        ++elided;
        // Both ends in view, the whole text in the tool tip.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(text.left(4)) && shown.endsWith(text.right(4)),
                 qPrintable(shown));
        const QPoint middle = panel->rect().center();
        QHelpEvent help(QEvent::ToolTip, middle, panel->mapToGlobal(middle));
        QCoreApplication::sendEvent(panel, &help);
        QTRY_COMPARE(QToolTip::text(), text);
        QToolTip::hideText();
    }

    // The stable name of a port is longer than the window is wide at any of these sizes.
    QVERIFY(elided > 0);
    const QRect panelArea(panel->mapTo(bar, QPoint()), panel->size());
    for (const char *name : {"PortField", "scanButton", "monitorButton"}) {
        auto *button = fixture.find<QToolButton>(name);
        const QRect area(button->mapTo(bar, QPoint()), button->size());
        QVERIFY2(button->isVisible() && bar->rect().contains(area), name);
        QVERIFY2(!area.intersects(panelArea), name);
        QVERIFY2(button->width() >= button->sizeHint().width(), name);
    }
    QVERIFY(
        fixture.find<QToolButton>("PortField")->toolTip().contains(fixture.simulator.portPath()));
}

QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
