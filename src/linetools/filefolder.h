#pragma once

#include <QString>

// Where the file dialogs of the line tools start: in the folder of the file last chosen in any of
// them while it is there, otherwise in the configuration folder, where the operator's files are
// kept.
namespace FileFolder {
QString start();
// Takes the folder of a chosen file (an empty name, a cancelled dialog, changes nothing) and
// returns the name.
QString remember(const QString &chosenFile);
// A chosen name typed without an extension gets `suffix` (without its dot), as the dialog's
// filter promised; an empty name stays empty.
QString withSuffix(const QString &chosenFile, const QString &suffix);
} // namespace FileFolder
