#pragma once

#include <QFont>
#include <QObject>
#include <QSize>

class QMainWindow;
class QWidget;

// The forms are laid out in pixels for a design font. With a larger font, or a higher font DPI,
// every form grows by the font's ratio to it, as a form designed in pixels is scaled on a system
// with larger fonts; with a smaller one it keeps its design size.
namespace FormScale {
// The design font's size in pixels: 9 points at 96 dots per inch.
inline constexpr int kDesignFontPixels = 12;

// How much wider a font writes than the same family at the design size, never below 1. Measured
// on text, so that the font DPI counts and a size that hints to wider glyphs does too.
double ratioFor(const QFont &font);
// The ratio for the application's font.
double ratio();

int scaled(int pixels);
QSize scaled(QSize size);

// Scales `form` and every widget in it: the geometry of those placed by position (not by a
// layout), and the minimum, maximum and fixed sizes of all. Called once, after the form is built.
void scaleForm(QWidget &form);

// A size no larger than the available area of the screen that `window` is on (or the primary
// one), with room for the window manager's frame, so that a window never opens with its edges
// off the screen.
QSize fittedToScreen(const QWidget &window, QSize wanted);
// Resizes a window to `designSize` scaled and fitted to the screen.
void resizeWithinScreen(QWidget &window, QSize designSize);
// Puts `form`, a part of a scaled main window's central widget, into a scroll area and fits the
// window to the screen: a form grown larger than the screen (a large font on a small screen)
// scrolls while the rest of the window stays in view, and one that fits looks as before, with no
// scroll bar.
void scrollWithinScreen(QMainWindow &window, QWidget &form);
// Puts `bar`, a row of controls in a window's layout, into a scroll area that scrolls it sideways
// only, and only on a screen too narrow for it: it keeps its place and height in the window.
void scrollSideways(QWidget &bar);
// Brings a window that is about to show within the available area of its screen: no larger than
// it (as far as the window's minimum size allows) and with no edge off it.
void keepWithinScreen(QWidget &window);

// Keeps every window of the application within its screen as it is shown, the dialogs that Qt
// makes (file dialogs, message boxes) included.
class ScreenKeeper : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
} // namespace FormScale
