#include "outputfile.h"

#include "filefacts.h"

#include <QFile>
#include <QSaveFile>

namespace OutputFile {

bool isStandardOutput(const QString &path)
{
    return path == QLatin1String("-");
}

std::optional<QString> refusal(const QString &path)
{
    // Follows a symbolic link: what counts is what would be written.
    const FileFacts facts = fileFacts(path);
    if (facts.exists && !facts.regular)
        return FileTexts::notRegular();
    return std::nullopt;
}

std::optional<QString> write(const QString &path, const QByteArray &content)
{
    if (auto why = refusal(path))
        return why;
    // QSaveFile writes beside the link's file and renames over that file, not over the link.
    QSaveFile file(path);
    // The explicit flush matters: commit() does not notice a failed flush of the buffered text
    // and would put a truncated file in place of the good one.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.flush() || !file.commit())
        return fileFailure(file);
    return std::nullopt;
}

std::optional<QString> open(QFile &file, QIODevice::OpenMode mode)
{
    if (auto why = refusal(file.fileName()))
        return why;
    if (!file.open(mode))
        return fileFailure(file);
    return std::nullopt;
}

} // namespace OutputFile
