#include "appconfig.h"
#include "grouptitlestyle.h"
#include "mainwindow.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pultimo"));
    // The system's style, with group-box titles set into the frame as the pixel layout expects.
    QApplication::setStyle(new GroupTitleStyle(QApplication::style()->name()));
    // The update check goes through the proxy the system is set up with.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    Tz z(configFilePath());
    z.show();
    return app.exec();
}
