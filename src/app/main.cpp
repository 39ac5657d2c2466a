#include "appconfig.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pultimo"));
    Tz z(configFilePath());
    z.show();
    return app.exec();
}
