#include "appconfig.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pultimo"));
    // The window is laid out by pixels for a small dialog font.
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    Tz z(configFilePath());
    z.show();
    return app.exec();
}
