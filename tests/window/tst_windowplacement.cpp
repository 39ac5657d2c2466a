/*
 * Checks fittedWindowPosition on made-up screen layouts, and the real window started from a stored
 * form position. A stored position is kept while the window stays reachable. Otherwise each axis
 * is brought into the primary screen's rectangle on its own, with int's extremes standing for
 * broken settings. The start test checks that the window lies within the primary screen's
 * available area, and that closing saves exactly the position it had.
 */
#include "windowfixture.h"
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <climits>

namespace {

// Used in every row: the moved positions below subtract it from the primary's far edges.
const QSize kWindow(534, 432);
const QRect kPrimary(0, 0, 1920, 1040);
// Side screens touching the primary's right and left edges, for rows where the window sits on them
// or across them.
const QRect kRightOfIt(1920, 0, 1280, 1024);
const QRect kLeftOfIt(-1280, 0, 1280, 1024);

} // namespace

// Where the main window goes for a stored position, whatever the screens are now.
class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void storedPositionIsKeptOrBroughtOntoThePrimaryScreen_data();
    void storedPositionIsKeptOrBroughtOntoThePrimaryScreen();
    void windowStartsAndIsSavedWhereItReallyIs_data();
    void windowStartsAndIsSavedWhereItReallyIs();
};

void WindowPlacementTest::storedPositionIsKeptOrBroughtOntoThePrimaryScreen_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("placed");

    const QList<QRect> one{kPrimary};
    const QList<QRect> three{kPrimary, kRightOfIt, kLeftOfIt};
    QTest::newRow("on the primary") << QPoint(100, 80) << one << QPoint(100, 80);
    QTest::newRow("at the primary's origin") << QPoint(0, 0) << one << QPoint(0, 0);
    QTest::newRow("on a screen to the right") << QPoint(2500, 300) << three << QPoint(2500, 300);
    QTest::newRow("on a screen to the left") << QPoint(-1000, 100) << three << QPoint(-1000, 100);
    QTest::newRow("across two screens") << QPoint(1700, 100) << three << QPoint(1700, 100);
    QTest::newRow("partly off the right, grabbable")
        << QPoint(1800, 100) << one << QPoint(1800, 100);
    // The laptop undocked: the screen on the right is gone.
    QTest::newRow("screen gone") << QPoint(2500, 300) << one << QPoint(1920 - 534, 300);
    // Only y moves, up to the primary's top; x 100 already lies on it.
    QTest::newRow("above every screen") << QPoint(100, -200) << three << QPoint(100, 0);
    // At y 1030 almost all of the window is below the 1040-high primary, so it moves up to 1040 -
    // 432 = 608, its bottom flush with the screen's.
    QTest::newRow("title bar below the bottom")
        << QPoint(100, 1030) << one << QPoint(100, 1040 - 432);
    QTest::newRow("only a sliver on the left") << QPoint(-500, 100) << one << QPoint(0, 100);
    // The window's bottom edge at INT_MAX would pass int's range, yet the answer is still the
    // lowest fitting spot, 608.
    QTest::newRow("largest top") << QPoint(0, INT_MAX) << one << QPoint(0, 1040 - 432);
    QTest::newRow("largest left") << QPoint(INT_MAX, 10) << one << QPoint(1920 - 534, 10);
    // Both minima end at the primary's top-left corner, not on the screen to the left.
    QTest::newRow("smallest both") << QPoint(INT_MIN, INT_MIN) << three << QPoint(0, 0);
    // A window larger than the screen has its top-left corner kept on it, at (0, 0).
    QTest::newRow("screen smaller than the window")
        << QPoint(-5000, 0) << QList<QRect>{QRect(0, 0, 500, 400)} << QPoint(0, 0);
    // The primary's own origin counts: 100 + 800 - 534 = 366 and 50 + 600 - 432 = 218.
    QTest::newRow("primary not at the origin")
        << QPoint(9000, 9000) << QList<QRect>{QRect(100, 50, 800, 600)} << QPoint(366, 218);
}

void WindowPlacementTest::storedPositionIsKeptOrBroughtOntoThePrimaryScreen()
{
    QFETCH(QPoint, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, placed);
    // The first rectangle is passed as the primary screen.
    QCOMPARE(fittedWindowPosition(stored, kWindow, screens, screens.first()), placed);
}

void WindowPlacementTest::windowStartsAndIsSavedWhereItReallyIs_data()
{
    QTest::addColumn<QByteArray>("form");
    // Written into the [form] section as text: int's limits, and a spot far beyond any screen.
    QTest::newRow("largest top") << QByteArray("left=0\ntop=2147483647");
    QTest::newRow("smallest left") << QByteArray("left=-2147483648\ntop=40");
    QTest::newRow("far away") << QByteArray("left=40000\ntop=30000");
}

void WindowPlacementTest::windowStartsAndIsSavedWhereItReallyIs()
{
    QFETCH(QByteArray, form);
    WindowFixture fixture(
        0, "[form]\n" + form + "\n[Port]\nPort=%PORT%\nprot=0\n[Update]\nUpdate=0\n", false);
    fixture.start();
    // The available area, so the window must also stay clear of a task bar.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint position = fixture.window->pos();
    QVERIFY2(screen.contains(QRect(position, fixture.window->size())),
             qPrintable(QStringLiteral("%1,%2").arg(position.x()).arg(position.y())));
    fixture.close();
    const QByteArray saved = fixture.configText();
    // The newline keeps a saved left=1234 from matching a position of 12.
    QVERIFY2(saved.contains("left=" + QByteArray::number(position.x()) + "\n"), saved.constData());
    QVERIFY2(saved.contains("top=" + QByteArray::number(position.y()) + "\n"), saved.constData());
}

QTEST_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
