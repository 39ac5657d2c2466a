#include "appconfig.h"
#include "applicationsetup.h"
#include "mainwindow.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pultimo"));
    // The window is laid out by pixels for a small dialog font.
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    // The update check goes through the proxy the system is set up with.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    Tz z(configFilePath());
    setUpApplication(app, z);
    z.show();
    return app.exec();
}
