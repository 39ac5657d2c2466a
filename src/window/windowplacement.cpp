#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// How much of the top edge must show for the window to be grabbed: a title bar's height and
// room for the pointer beside the window's buttons.
constexpr qint64 kGrabHeight = 24;
constexpr qint64 kGrabWidth = 64;

// Rectangles in 64 bits, so that a stored position near the integer limits cannot overflow.
struct Span
{
    qint64 left, top, right, bottom; // right and bottom exclusive
};

Span spanOf(const QRect &rect)
{
    return {rect.left(), rect.top(), qint64(rect.left()) + rect.width(),
            qint64(rect.top()) + rect.height()};
}

bool topEdgeShows(const Span &window, const Span &screen)
{
    const qint64 width = std::min(window.right, screen.right) - std::max(window.left, screen.left);
    const qint64 height =
        std::min(window.top + kGrabHeight, screen.bottom) - std::max(window.top, screen.top);
    return width >= std::min(kGrabWidth, window.right - window.left) && height >= kGrabHeight;
}

// The start of a window `length` long on a screen from `low` to `high`: as near `wanted` as lets
// it lie wholly on the screen, or at `low` when it is longer than the screen.
int clampedStart(qint64 wanted, qint64 length, qint64 low, qint64 high)
{
    return int(std::max(low, std::min(wanted, high - length)));
}

} // namespace

QPoint fittedWindowPosition(QPoint stored, QSize size, const QList<QRect> &screens,
                            const QRect &primary)
{
    const Span window{stored.x(), stored.y(), qint64(stored.x()) + size.width(),
                      qint64(stored.y()) + size.height()};
    if (std::any_of(screens.begin(), screens.end(),
                    [&](const QRect &screen) { return topEdgeShows(window, spanOf(screen)); }))
        return stored;
    const Span home = spanOf(primary);
    return {clampedStart(window.left, size.width(), home.left, home.right),
            clampedStart(window.top, size.height(), home.top, home.bottom)};
}

QPoint fittedWindowPosition(QPoint stored, QSize size)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return stored;
    return fittedWindowPosition(stored, size, screens, primary->availableGeometry());
}
