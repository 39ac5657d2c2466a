#include "profilestorage.h"

#include "filefacts.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ProfileStorage)
};

QString withName(const QString &path, const QString &why)
{
    return QStringLiteral("%1: %2").arg(path, why);
}

QString tooBig()
{
    return Texts::tr("файл больше %1 байт").arg(kMaxProfileBytes);
}

// Checked before opening: opening a FIFO would block. Empty when the file may be read.
QString unreadableKind(const QString &path)
{
    const FileFacts facts = fileFacts(path);
    if (!facts.exists)
        return Texts::tr("файл не найден или недоступен");
    if (!facts.regular)
        return Texts::tr("не является обычным файлом");
    if (facts.size > kMaxProfileBytes)
        return tooBig();
    return {};
}

// Qt's own reasons are English and name no cause an operator can act on.
QString fileFailure(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return Texts::tr("нет доступа к файлу (%1)").arg(file.errorString());
    case QFileDevice::ReadError:
        return Texts::tr("ошибка чтения файла (%1)").arg(file.errorString());
    default:
        return Texts::tr("ошибка записи файла (%1)").arg(file.errorString());
    }
}

} // namespace

ProfileParse readProfileFile(const QString &path)
{
    if (const QString why = unreadableKind(path); !why.isEmpty())
        return {std::nullopt, withName(path, why)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, withName(path, fileFailure(file))};
    // Bounded again: the file may have grown since it was looked at.
    const QByteArray json = file.read(kMaxProfileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, withName(path, fileFailure(file))};
    if (json.size() > kMaxProfileBytes)
        return {std::nullopt, withName(path, tooBig())};
    ProfileParse parse = profileFromJson(json);
    if (!parse.profile)
        parse.error = withName(path, parse.error);
    return parse;
}

std::optional<QString> writeProfileFile(const QString &path, const DeviceProfile &profile)
{
    const QByteArray json = profileToJson(profile);
    QSaveFile file(path);
    // The explicit flush matters: commit() does not notice a failed flush of the buffered text
    // and would put a truncated file in place of the good one.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.flush() ||
        !file.commit())
        return withName(path, fileFailure(file));
    return std::nullopt;
}
