/*
 * Looks at a path without opening it and turns Qt's file errors into translatable messages. On
 * Unix, fileFacts uses stat, so a FIFO or a device counts as not regular; elsewhere it uses
 * QFileInfo. fileFailure and notRegular share the Texts context for translation.
 */
#include "filefacts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Files)
};

} // namespace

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

QString fileFailure(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return Texts::tr("нет доступа к файлу (%1)").arg(file.errorString());
    case QFileDevice::ReadError:
        return Texts::tr("ошибка чтения файла (%1)").arg(file.errorString());
    default:
        // Every other error code falls here, write errors among them.
        return Texts::tr("ошибка записи файла (%1)").arg(file.errorString());
    }
}

namespace FileTexts {

QString notRegular()
{
    return Texts::tr("не является обычным файлом");
}

} // namespace FileTexts
