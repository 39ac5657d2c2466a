#include "applicationsetup.h"

#include "hinttiming.h"
#include "mainwindow.h"

#include <QApplication>

void setUpApplication(QApplication &app, Tz &window)
{
    new HintTiming(&window);
    app.installEventFilter(&window);
}
