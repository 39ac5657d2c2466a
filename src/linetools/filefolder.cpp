#include "filefolder.h"

#include "appconfig.h"

#include <QFileInfo>

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString FileFolder::start()
{
    // A folder removed since (a stick pulled out) gives way as well.
    const QString &last = lastFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : configFolder();
}

QString FileFolder::remember(const QString &chosenFile)
{
    if (!chosenFile.isEmpty())
        lastFolder() = QFileInfo(chosenFile).absolutePath();
    return chosenFile;
}
