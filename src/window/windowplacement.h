#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of `size` stored at `stored` may really go. It stays where it was when its top
// edge (where it is grabbed and moved) shows enough on one of `screens`; otherwise it is brought
// onto `primary`, as close to the stored place as the screen allows. Any stored value is safe,
// the largest integers included. Screens are their available areas.
QPoint fittedWindowPosition(QPoint stored, QSize size, const QList<QRect> &screens,
                            const QRect &primary);

// The same for the screens the application has now.
QPoint fittedWindowPosition(QPoint stored, QSize size);
