#include "commissioningdialog.h"
#include "formscale.h"
#include "grouptitlestyle.h"
#include "linemonitor.h"
#include "manualwindow.h"
#include "scandialog.h"
#include "settingsform.h"
#include "systemlook.h"
#include "windowfixture.h"
#include "windowtexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Rounds of layout requests that reach from a control to its window.
constexpr int kLayoutRounds = 20;
// Room a window manager's frame and title bar may take.
constexpr QSize kFrameRoom(16, 40);
// Room a line edit keeps between its frame and its text.
constexpr int kLineEditMargins = 2 * 2;
// Between a button's icon and its text.
constexpr int kIconGap = 4;
// Controls placed by position may share a sliver of a pixel or two at their edges, which
// covers no text: a label set right after a field, say.
constexpr int kSliver = 2;
// A title's indent and gaps in a group box's top edge, as the group title style draws it.
constexpr int kGroupTitleRoom = 2 * (6 + 2);

// The widest line of a text, in a widget's font.
int textWidth(const QWidget &widget, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

// How far the letters of a text reach from where it starts.
int inkWidth(const QWidget &widget, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, widget.fontMetrics().tightBoundingRect(line).right() + 1);
    return widest;
}

QString plain(QString text)
{
    // A mnemonic's ampersand is not drawn.
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// The width a control needs for its text, 0 for one that shows none or wraps it.
int neededWidth(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return 0;
        // A label is cut where its letters are, not where the space after the last one ends.
        return inkWidth(*label, plain(label->text())) + 2 * label->margin() +
               (label->width() - label->contentsRect().width());
    }
    if (qobject_cast<const QCheckBox *>(&widget) || qobject_cast<const QRadioButton *>(&widget))
        return widget.sizeHint().width();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        const auto *tool = qobject_cast<const QToolButton *>(button);
        if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return 0;
        // Text and icon side by side, except under the icon; the frame around them.
        const bool beside = !button->icon().isNull() &&
                            !(tool && tool->toolButtonStyle() != Qt::ToolButtonTextBesideIcon);
        const int icon = beside ? button->iconSize().width() + kIconGap : 0;
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return textWidth(*button, plain(button->text())) + icon + 2 * frame;
    }
    if (const auto *box = qobject_cast<const QGroupBox *>(&widget)) {
        // A title drawn smaller to fit its box is not cut.
        const QFont title = GroupTitleStyle::titleFont(box->font(), box->title(), box->width());
        return box->title().isEmpty()
                   ? 0
                   : QFontMetrics(title).horizontalAdvance(box->title()) + kGroupTitleRoom;
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(&widget)) {
        // A combo box's own edit is judged with its combo box.
        if (qobject_cast<const QComboBox *>(edit->parentWidget()) || edit->text().isEmpty())
            return 0;
        const int frame = edit->width() - edit->contentsRect().width();
        return textWidth(*edit, edit->text()) + frame + kLineEditMargins;
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        return textWidth(*combo, combo->currentText()) + (combo->width() - field.width());
    }
    return 0;
}

// The controls whose text and place are judged.
bool isJudged(const QWidget &widget)
{
    return qobject_cast<const QLabel *>(&widget) ||
           qobject_cast<const QAbstractButton *>(&widget) ||
           qobject_cast<const QGroupBox *>(&widget) || qobject_cast<const QLineEdit *>(&widget) ||
           qobject_cast<const QComboBox *>(&widget);
}

QString nameOf(const QWidget &widget)
{
    if (!widget.objectName().isEmpty())
        return widget.objectName();
    // An unnamed label is told by its text.
    const auto *label = qobject_cast<const QLabel *>(&widget);
    const QString className = QString::fromLatin1(widget.metaObject()->className());
    return label ? QStringLiteral("%1 \"%2\"").arg(className, label->text()) : className;
}

// Every visible control of `window` whose text is cut, and every two sibling controls on each
// other, one finding a line.
QStringList findings(QWidget &window)
{
    QStringList found;
    QList<QWidget *> judged;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isVisibleTo(&window) && isJudged(*widget))
            judged << widget;
    }
    for (const QWidget *widget : judged) {
        const int needed = neededWidth(*widget);
        if (needed > widget->width())
            found << QStringLiteral("%1 cut: %2 > %3")
                         .arg(nameOf(*widget))
                         .arg(needed)
                         .arg(widget->width());
    }
    for (qsizetype i = 0; i < judged.size(); ++i) {
        for (qsizetype j = i + 1; j < judged.size(); ++j) {
            const QWidget *a = judged[i];
            const QWidget *b = judged[j];
            const QRect shared = a->geometry().intersected(b->geometry());
            if (a->parentWidget() == b->parentWidget() && shared.width() > kSliver &&
                shared.height() > kSliver)
                found << QStringLiteral("%1 over %2").arg(nameOf(*a), nameOf(*b));
        }
    }
    return found;
}

// Every scroll bar of `window` that shows though the window could still grow that way: the
// screen has room for it.
QStringList scrollBarFindings(const QWidget &window)
{
    QStringList found;
    const QSize room = window.screen()->availableGeometry().size() - kFrameRoom;
    const QSize size = window.frameGeometry().size();
    for (const QAbstractScrollArea *area : window.findChildren<QAbstractScrollArea *>()) {
        if (!area->isVisibleTo(&window))
            continue;
        if (area->horizontalScrollBar()->isVisible() && size.width() < room.width())
            found << nameOf(*area) + QStringLiteral(" scrolls sideways");
        // Lists and texts scroll their rows; a form scrolls only where the screen is too low.
        if (qobject_cast<const QScrollArea *>(area) && area->verticalScrollBar()->isVisible() &&
            size.height() < room.height())
            found << nameOf(*area) + QStringLiteral(" scrolls up and down");
    }
    return found;
}

// Fails on a window that is not wholly within the screen's available area (a form grown larger
// than the screen scrolls within it).
void verifyWithinScreen(QWidget &window, const QString &name)
{
    QVERIFY2(QTest::qWaitForWindowExposed(&window), qPrintable(name));
    const QRect screen = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    QVERIFY2(screen.contains(frame),
             qPrintable(QStringLiteral("%1 not within the screen: %2×%3 at %4,%5 on %6×%7")
                            .arg(name)
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(screen.width())
                            .arg(screen.height())));
}

// Fails on every finding, naming the window, and on a window not within the screen.
void verifyLayout(QWidget &window, const QString &name)
{
    verifyWithinScreen(window, name);
    // A control that changed its size moves the others once its layout has run, and a layout
    // that grows tells its parent's in the next round.
    for (int round = 0; round < kLayoutRounds; ++round)
        QCoreApplication::processEvents();
    const QStringList found = findings(window) + scrollBarFindings(window);
    QVERIFY2(found.isEmpty(), qPrintable(name + QStringLiteral(": ") + found.join(u"; ")));
}

// The main window's tool bar and status line stay in view, whatever its form scrolls (a tool bar
// wider than the screen scrolls sideways on its own).
void verifyBarsInView(QWidget &window)
{
    for (const char *name : {"ToolBar1Scroller", "StatusBar1"}) {
        auto *bar = window.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(bar && bar->isVisible(), name);
        const QRect area(bar->mapTo(&window, QPoint()), bar->size());
        QVERIFY2(window.rect().contains(area), name);
    }
    auto *form = window.findChild<QWidget *>(QStringLiteral("FormScroller"));
    QVERIFY(!form->isAncestorOf(window.findChild<QWidget *>(QStringLiteral("ToolBar1"))));
    // All of the page shown lies within what scrolls, none of it beyond.
    const QWidget *page =
        window.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentWidget();
    QVERIFY2(page->rect().contains(page->childrenRect()),
             qPrintable(QStringLiteral("%1 beyond the form's %2×%3")
                            .arg(page->childrenRect().bottom())
                            .arg(page->width())
                            .arg(page->height())));
    auto *toolBar = window.findChild<QScrollArea *>(QStringLiteral("ToolBar1Scroller"));
    // Whole in height, with its scroll bar below it while that shows.
    QCOMPARE(toolBar->viewport()->height(), toolBar->widget()->height());
}

// Checks a file dialog as it comes up, then answers it with `path`.
ModalResponder::Answer checkedFileName(const QString &path, const QString &name)
{
    return [path, name](QWidget *dialog) {
        verifyWithinScreen(*dialog, name);
        ModalResponder::typeFileName(path)(dialog);
    };
}

template <typename T> T *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

QWidget *topLevelNamed(const char *name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    return nullptr;
}

// Checks a dialog that works on the line, then closes it: closing stops the work, and the
// dialog goes once it has.
ModalResponder::Answer closeOnceChecked(const QString &name)
{
    return [name](QWidget *dialog) {
        verifyLayout(*dialog, name);
        qobject_cast<QDialog *>(dialog)->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), SystemLook::kCopyMs);
    };
}

} // namespace

class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formsFitTheirTextsAtEveryFontSize_data();
    void formsFitTheirTextsAtEveryFontSize();
    void formsFitTheirTextsAtHigherScales_data();
    void formsFitTheirTextsAtHigherScales();
    void formsFitSmallScreens_data();
    void formsFitSmallScreens();
    void largerFontScalesTheFormsByItsRatio();

private:
    // Runs the font sizes in a copy of this program at `scale` on one screen of `screen` pixels.
    static void verifyCopyPasses(const QByteArray &scale, QSize screen);
};

void LayoutTest::initTestCase()
{
    // The program's own style over the platform's.
    QApplication::setStyle(new GroupTitleStyle(QApplication::style()->name()));
}

void LayoutTest::formsFitTheirTextsAtEveryFontSize_data()
{
    SystemLook::addFontSizes();
}

void LayoutTest::formsFitTheirTextsAtEveryFontSize()
{
    QFETCH(int, points);
    SystemLook::useFontSize(points);
    WindowFixture fixture(0, {}, false);
    fixture.start();

    auto *pages = fixture.find<QTabWidget>("PageControl1");
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        verifyLayout(*fixture.window, QStringLiteral("main window, page %1").arg(page + 1));
        verifyBarsInView(*fixture.window);
    }
    // The polling interval's label in the font of the controls beside it, whatever the size.
    QCOMPARE(fixture.find<QLabel>("Label4")->fontInfo().pixelSize(),
             fixture.find<QPushButton>("BitBtn1")->fontInfo().pixelSize());
    // The protocol panel, open.
    fixture.click("BitBtn22");
    verifyLayout(*fixture.window, QStringLiteral("main window, protocol panel"));
    fixture.click("BitBtn24");

    auto *settings = fixture.window->findChild<TSettingForm *>();
    settings->show();
    verifyLayout(*settings, QStringLiteral("settings"));
    // A port typed by hand, with its note; then a serial server, with its fields.
    auto *ports = settings->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    ports->setCurrentText(QStringLiteral("/dev/ttyTyped"));
    verifyLayout(*settings, QStringLiteral("settings, port typed by hand"));
    ports->setCurrentText(WindowTexts::networkPortEntry());
    verifyLayout(*settings, QStringLiteral("settings, network port"));
    settings->hide();

    fixture.click("monitorButton");
    verifyLayout(*topLevel<LineMonitor>(), QStringLiteral("monitor"));
    fixture.click("ToolButton4");
    verifyLayout(*topLevel<ManualWindow>(), QStringLiteral("manual"));
    fixture.click("ToolButton1");
    fixture.click("trendButton");
    verifyLayout(*topLevelNamed("TrendWindow"), QStringLiteral("trend"));

    fixture.answers << closeOnceChecked(QStringLiteral("scan"));
    fixture.click("scanButton");
    // Not modal: checked where it stands, then closed.
    fixture.find<QAction>("CommissionAction")->trigger();
    QPointer<CommissioningDialog> commissioning = topLevel<CommissioningDialog>();
    QVERIFY(commissioning);
    verifyLayout(*commissioning, QStringLiteral("commissioning"));
    commissioning->close();
    // Gone, and the line given back with it.
    QTRY_VERIFY_WITH_TIMEOUT(!commissioning, SystemLook::kCopyMs);

    // A profile saved from the parameters page.
    const QString profile = fixture.folder.filePath(QStringLiteral("unit.json"));
    fixture.answers << checkedFileName(profile, QStringLiteral("file dialog"));
    fixture.answers << closeOnceChecked(QStringLiteral("profile"));
    fixture.click("ToolButton2");
    fixture.find<QPushButton>("SaveProfileButton")->click();
    QCOMPARE(fixture.boxes,
             QStringList({QStringLiteral("ScanDialog"), QStringLiteral("QFileDialog"),
                          QStringLiteral("ProfileDialog")}));
}

void LayoutTest::formsFitTheirTextsAtHigherScales_data()
{
    QTest::addColumn<QByteArray>("scale");
    QTest::newRow("1.5") << QByteArray("1.5");
    QTest::newRow("2") << QByteArray("2");
}

void LayoutTest::formsFitTheirTextsAtHigherScales()
{
    QFETCH(QByteArray, scale);
    // A laptop's screen, as the operator's: 1280 × 900 pixels.
    verifyCopyPasses(scale, QSize(1280, 900));
}

void LayoutTest::formsFitSmallScreens_data()
{
    SystemLook::addSmallScreens();
}

void LayoutTest::formsFitSmallScreens()
{
    QFETCH(QSize, screen);
    verifyCopyPasses("1", screen);
}

void LayoutTest::verifyCopyPasses(const QByteArray &scale, QSize screen)
{
    if (SystemLook::isCopy())
        QSKIP("the copy at another scale or screen runs only the font sizes");
    SystemLook::verifyPasses({QStringLiteral("formsFitTheirTextsAtEveryFontSize")}, scale, screen);
}

void LayoutTest::largerFontScalesTheFormsByItsRatio()
{
    QFont font = QApplication::font();
    for (const int pixels : {10, 11, 12}) {
        font.setPixelSize(pixels);
        QCOMPARE(FormScale::ratioFor(font), 1.0);
    }
    // A third larger, give or take what hinting makes of a size.
    font.setPixelSize(16);
    const double ratio = FormScale::ratioFor(font);
    QVERIFY2(ratio > 1.25 && ratio < 1.45, qPrintable(QString::number(ratio)));
    // A form grows by it: placed controls and their limits alike.
    QApplication::setFont(font);
    QWidget form;
    form.resize(100, 50);
    auto *placed = new QLabel(&form);
    placed->setGeometry(10, 20, 30, 15);
    placed->setMaximumHeight(15);
    FormScale::scaleForm(form);
    QCOMPARE(form.size(), QSize(qRound(100 * ratio), qRound(50 * ratio)));
    QCOMPARE(placed->geometry(),
             QRect(qRound(10 * ratio), qRound(20 * ratio), qRound(30 * ratio), qRound(15 * ratio)));
    QCOMPARE(placed->maximumHeight(), qRound(15 * ratio));
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
