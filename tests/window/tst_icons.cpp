#include "windowfixture.h"

#include <QDirIterator>
#include <QIcon>
#include <QSet>
#include <QTest>

namespace {

// The window's buttons, those of its pages and dialogs included, that show a picture and no text.
QList<QAbstractButton *> iconOnlyButtons(const QWidget &window)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // Qt's own, such as the menu bar's overflow chevron, are not ours to name.
        if (button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (!button->icon().isNull() && button->text().isEmpty())
            buttons << button;
    }
    return buttons;
}

QStringList iconResources()
{
    QStringList paths;
    QDirIterator it(QStringLiteral(":/icons"), QDir::Files);
    while (it.hasNext())
        paths << it.next();
    return paths;
}

// A picture drawn for the asked size and pixel ratio, not a smaller one blown up by the painter.
bool isSharp(const QPixmap &pixmap, QSize size, qreal ratio)
{
    return !pixmap.isNull() && pixmap.deviceIndependentSize().toSize() == size &&
           pixmap.size() == (QSizeF(size) * ratio).toSize();
}

QString describe(const QPixmap &pixmap)
{
    return QStringLiteral("%1x%2 pixels at ratio %3")
        .arg(pixmap.width())
        .arg(pixmap.height())
        .arg(pixmap.devicePixelRatio());
}

} // namespace

// The pictures of the window's buttons: sharp on high-density screens, and never the only thing a
// button tells its user.
class IconsTest : public QObject
{
    Q_OBJECT

private slots:
    void iconOnlyButtonsHaveHintAndAccessibleName();
    void shownIconOnlyButtonsAreNamedApart();
    void iconsAreDrawnForThePixelRatio_data();
    void iconsAreDrawnForThePixelRatio();
};

void IconsTest::iconOnlyButtonsHaveHintAndAccessibleName()
{
    WindowFixture fixture(0, {}, false);
    fixture.create();

    const QList<QAbstractButton *> buttons = iconOnlyButtons(*fixture.window);
    QStringList names;
    for (const QAbstractButton *button : buttons) {
        const QByteArray name = button->objectName().toUtf8();
        QVERIFY2(!button->toolTip().isEmpty(), name);
        QVERIFY2(!button->accessibleName().isEmpty(), name);
        names << button->objectName();
    }
    // The sweep reaches both the tool bar and the parameters page.
    QVERIFY2(names.contains(QStringLiteral("BitBtn21")), qPrintable(names.join(' ')));
    QVERIFY2(names.contains(QStringLiteral("BitBtn3")), qPrintable(names.join(' ')));
}

void IconsTest::shownIconOnlyButtonsAreNamedApart()
{
    WindowFixture fixture;

    QSet<QString> seen;
    for (const QAbstractButton *button : iconOnlyButtons(*fixture.window)) {
        if (button->isHidden())
            continue;
        QVERIFY2(!seen.contains(button->accessibleName()),
                 qPrintable(button->objectName() + ": " + button->accessibleName()));
        seen << button->accessibleName();
    }
}

void IconsTest::iconsAreDrawnForThePixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
}

void IconsTest::iconsAreDrawnForThePixelRatio()
{
    QFETCH(qreal, ratio);
    WindowFixture fixture(0, {}, false);
    fixture.create();

    const QStringList paths = iconResources();
    QVERIFY(!paths.isEmpty());
    for (const QString &path : paths) {
        for (const QSize size : {QSize(16, 16), QSize(24, 24), QSize(32, 32)}) {
            const QPixmap pixmap = QIcon(path).pixmap(size, ratio);
            QVERIFY2(isSharp(pixmap, size, ratio), qPrintable(path + ": " + describe(pixmap)));
        }
    }
    // Pictures set from code as well as those named in the forms.
    for (const QAbstractButton *button : fixture.window->findChildren<QAbstractButton *>()) {
        if (!button->icon().isNull())
            QVERIFY2(!button->icon().pixmap(button->iconSize(), ratio).isNull(),
                     qPrintable(button->objectName()));
    }
    QVERIFY(!fixture.window->windowIcon().pixmap(QSize(32, 32), ratio).isNull());
}

QTEST_MAIN(IconsTest)
#include "tst_icons.moc"
