#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

class QFile;

// The one way the programs write a file, so that an output never harms what is there: a name
// that stands for something other than a regular file (a device, a FIFO, a folder) is refused
// before anything is opened, a symbolic link is written through to its file and stays a link,
// and a file is replaced only once its new content is whole on disk.
namespace OutputFile {

// "-" as an output: standard output, which is no file of ours.
bool isStandardOutput(const QString &path);
// Why the name may not be written, for the caller to put beside the name; nothing when it may.
// Only looks at the name: opening a FIFO would wait for a reader.
std::optional<QString> refusal(const QString &path);
// Puts `content` in place of the file, whole or not at all; why not, as above.
std::optional<QString> write(const QString &path, const QByteArray &content);
// A file that grows as it is written (a report, a log): opened with `mode` after the same look.
std::optional<QString> open(QFile &file, QIODevice::OpenMode mode);

} // namespace OutputFile
