/*
 * Reads and writes profile files, adding the file's path to the front of every error. Reading
 * checks the file's kind and size before it opens it, reads at most one byte over the limit, and
 * only then parses the JSON; writing serialises the profile and hands it to OutputFile.
 */
#include "profilestorage.h"

#include "filefacts.h"
#include "outputfile.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Gives tr() the ProfileStorage context to free functions that belong to no QObject.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ProfileStorage)
};

// For example, a path "a.json" and the reason "too big" give "a.json: too big".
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
        return FileTexts::notRegular();
    if (facts.size > kMaxProfileBytes)
        return tooBig();
    return {};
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
    // A parse error is prefixed only on failure, so a successful parse is returned as it came.
    if (!parse.profile)
        parse.error = withName(path, parse.error);
    return parse;
}

std::optional<QString> writeProfileFile(const QString &path, const DeviceProfile &profile)
{
    if (auto why = OutputFile::write(path, profileToJson(profile)))
        return withName(path, *why);
    return std::nullopt;
}
