/*
 * Non-Windows side: no installer here; a file goes to the desktop's handler.
 */
#include "installerstart.h"

#include <QDesktopServices>
#include <QUrl>

bool installerRunsHere()
{
    return false;
}

void startInstallerFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
