/*
 * Remembers, in one static shared by every line-tool file dialog, the folder of the file last
 * chosen, and adds missing extensions.
 */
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

QString FileFolder::withSuffix(const QString &chosenFile, const QString &suffix)
{
    // A name with any extension is kept: plan.txt stays, and plan becomes plan.csv.
    if (chosenFile.isEmpty() || !QFileInfo(chosenFile).suffix().isEmpty())
        return chosenFile;
    return chosenFile + u'.' + suffix;
}
