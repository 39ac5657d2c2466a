#pragma once

#include <QString>
#include <QtGlobal>

// What a name on disk is, as far as reading it as a small text file goes. Looked at before the
// file is opened: opening a FIFO would block.
struct FileFacts
{
    bool exists = false; // false also when the name cannot be looked at
    bool regular = false;
    qint64 size = 0;
};

FileFacts fileFacts(const QString &path);
