#include "formscale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Letters of both alphabets and digits, as the forms' texts have them.
const QString kSample = QStringLiteral("Характеристики параметра. Save profile 0123456789");
// Room for a window manager's frame and title bar not yet known before the window is shown.
constexpr QSize kFrameRoom(16, 40);

int scaledLength(int pixels, double ratio)
{
    // Sizes "as large as it likes" stay so.
    if (pixels >= QWIDGETSIZE_MAX)
        return pixels;
    return int(std::lround(pixels * ratio));
}

QSize scaledSize(QSize size, double ratio)
{
    return {scaledLength(size.width(), ratio), scaledLength(size.height(), ratio)};
}

bool placedByPosition(const QWidget &widget)
{
    const QWidget *parent = widget.parentWidget();
    return !widget.isWindow() && parent && !parent->layout();
}

void scaleWidget(QWidget &widget, double ratio)
{
    const QSize designSize = widget.size();
    // Limits first: the old ones would clamp the new size.
    widget.setMinimumSize(scaledSize(widget.minimumSize(), ratio));
    widget.setMaximumSize(scaledSize(widget.maximumSize(), ratio));
    if (placedByPosition(widget)) {
        const QRect design = widget.geometry();
        widget.setGeometry(
            QRect(QPoint(scaledLength(design.x(), ratio), scaledLength(design.y(), ratio)),
                  scaledSize(design.size(), ratio)));
    }
    if (widget.isWindow())
        widget.resize(scaledSize(designSize, ratio));
}

} // namespace

double FormScale::ratioFor(const QFont &font)
{
    QFont design = font;
    design.setPixelSize(kDesignFontPixels);
    const double wanted = QFontMetricsF(font).horizontalAdvance(kSample);
    return std::max(1.0, wanted / QFontMetricsF(design).horizontalAdvance(kSample));
}

double FormScale::ratio()
{
    return ratioFor(QApplication::font());
}

int FormScale::scaled(int pixels)
{
    return scaledLength(pixels, ratio());
}

QSize FormScale::scaled(QSize size)
{
    return scaledSize(size, ratio());
}

void FormScale::scaleForm(QWidget &form)
{
    const double factor = ratio();
    if (factor == 1.0)
        return;
    scaleWidget(form, factor);
    for (QWidget *widget : form.findChildren<QWidget *>())
        scaleWidget(*widget, factor);
}

QSize FormScale::fittedToScreen(const QWidget &window, QSize wanted)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // The frame the window manager adds is not part of the window's size.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    return wanted.boundedTo(screen->availableGeometry().size() - frame.expandedTo(kFrameRoom));
}

void FormScale::resizeWithinScreen(QWidget &window, QSize designSize)
{
    window.resize(fittedToScreen(window, scaled(designSize)));
}

void FormScale::scrollWithinScreen(QMainWindow &window, QWidget &form)
{
    // The form keeps the size it has in the window as designed: smaller, it would squeeze its
    // controls instead of scrolling.
    // The form's own row of the window is laid out too, so that its size is known.
    window.layout()->activate();
    form.parentWidget()->layout()->activate();
    form.setMinimumSize(form.size());
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("FormScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    delete form.parentWidget()->layout()->replaceWidget(&form, scroller);
    scroller->setWidget(&form);
    // A scroll bar needed one way takes room the other way: the window makes that room where the
    // screen has it, so that a bar never comes for the few pixels of another.
    QSize wanted = window.size();
    const QSize fitted = fittedToScreen(window, wanted);
    const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    if (fitted.height() < wanted.height())
        wanted.rwidth() += bar;
    if (fitted.width() < wanted.width())
        wanted.rheight() += bar;
    window.resize(fittedToScreen(window, wanted));
}

void FormScale::scrollSideways(QWidget &bar)
{
    auto *scroller = new QScrollArea;
    scroller->setObjectName(bar.objectName() + QStringLiteral("Scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    delete bar.parentWidget()->layout()->replaceWidget(&bar, scroller);
    // Its buttons keep the width their texts need: the bar scrolls rather than cutting them.
    for (QAbstractButton *button : bar.findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    // As high as the bar, and its scroll bar while that shows.
    const int height = QLayout::closestAcceptableSize(&bar, bar.sizeHint()).height();
    scroller->setFixedHeight(height);
    // Once the layouts have settled: a window widened for the bar takes its scroll bar away.
    QScrollBar *sideways = scroller->horizontalScrollBar();
    QObject::connect(
        sideways, &QScrollBar::rangeChanged, scroller,
        [=] {
            const int missing = sideways->maximum();
            const int grown =
                height + (missing > 0 ? sideways->sizeHint().height() : 0) - scroller->height();
            scroller->setFixedHeight(scroller->height() + grown);
            // A bar grown wider (a panel opened in it) widens the window where the screen has
            // room, and its scroll bar makes the window taller rather than the form scroll.
            QWidget *window = scroller->window();
            if (window->isVisible() && (missing > 0 || grown != 0))
                window->resize(fittedToScreen(*window, window->size() + QSize(missing, grown)));
        },
        Qt::QueuedConnection);
    scroller->setWidget(&bar);
}

void FormScale::keepWithinScreen(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.resize(fittedToScreen(window, window.size()));
    const QRect area = screen->availableGeometry();
    const QSize frame =
        (window.frameGeometry().size() - window.geometry().size()).expandedTo(kFrameRoom);
    const QSize outer = window.size() + frame;
    const QPoint place = window.pos();
    window.move(
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
        std::clamp(place.y(), area.top(),
                   std::max(area.top(), area.bottom() + 1 - outer.height())));
}

bool FormScale::ScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool ownWindow =
            widget && widget->isWindow() &&
            (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
        if (ownWindow)
            keepWithinScreen(*widget);
    }
    return false;
}
