/*
 * Installs the hint timing, the window's key filter and a screen keeper, all owned by the window.
 */
#include "applicationsetup.h"

#include "formscale.h"
#include "hinttiming.h"
#include "mainwindow.h"

#include <QApplication>

void setUpApplication(QApplication &app, Tz &window)
{
    new HintTiming(&window);
    app.installEventFilter(&window);
    app.installEventFilter(new FormScale::ScreenKeeper(&window));
}
