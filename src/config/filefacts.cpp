#include "filefacts.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

FileFacts fileFacts(const QString &path)
{
#ifdef Q_OS_UNIX
    // stat, not QFileInfo: it tells a FIFO or a device from a regular file.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, S_ISREG(status.st_mode), status.st_size};
#else
    const QFileInfo info(path);
    return {info.exists(), info.isFile(), info.size()};
#endif
}
