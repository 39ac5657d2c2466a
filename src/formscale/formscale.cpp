#include "formscale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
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

void FormScale::scrollWithinScreen(QMainWindow &window)
{
    // The form keeps the size it has in the window as designed: smaller, it would squeeze its
    // controls instead of scrolling.
    window.layout()->activate();
    QWidget *form = window.takeCentralWidget();
    form->setMinimumSize(form->size());
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("FormScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(form);
    window.setCentralWidget(scroller);
    window.resize(fittedToScreen(window, window.size()));
}
