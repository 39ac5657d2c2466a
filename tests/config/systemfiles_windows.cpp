#include "systemfiles.h"

#include <QDir>

#include <shlobj.h>

// Windows has access lists in place of modes, no named pipes among files and no limit on a
// file's size: the tests of these skip themselves.

bool filePermissionsExist()
{
    return false;
}

bool makeNamedPipe(const QString &)
{
    return false;
}

QString folderEveryoneCanEnter()
{
    return QDir::tempPath();
}

QString documentsFolder(const QString &)
{
    wchar_t *path = nullptr;
    QString folder;
    if (::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path) == S_OK)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return folder;
}

struct FileSizeLimit::Saved
{};

bool FileSizeLimit::exists()
{
    return false;
}

FileSizeLimit::FileSizeLimit(std::optional<qint64>) {}

FileSizeLimit::~FileSizeLimit() = default;

AsOrdinaryUser::AsOrdinaryUser() = default;

AsOrdinaryUser::~AsOrdinaryUser() = default;
