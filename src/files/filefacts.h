#pragma once

#include <QString>
#include <QtGlobal>

class QFileDevice;

// What a name on disk is, as far as reading it as a small text file goes. Looked at before the
// file is opened: opening a FIFO would block.
struct FileFacts
{
    bool exists = false; // false also when the name cannot be looked at
    bool regular = false;
    qint64 size = 0;
};

FileFacts fileFacts(const QString &path);

// Why a file could not be read or written, in words an operator can act on: Qt's own reasons are
// English and name no cause.
QString fileFailure(const QFileDevice &file);

namespace FileTexts {
QString notRegular();
} // namespace FileTexts
