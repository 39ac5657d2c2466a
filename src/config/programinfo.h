#pragma once

#include "version.h"

#include <QCoreApplication>
#include <QString>

// The name, version and licence that both programs show.
namespace ProgramInfo {
inline const QString kProductName = QStringLiteral("Pultimo-485");
inline const QString kVersion = QStringLiteral(PULTIMO_VERSION);
// Under the name and version that --version prints, in both programs.
inline QString licenceNotice()
{
    return QCoreApplication::translate(
        "ProgramInfo", "Лицензия GPL-3.0-or-later: GNU GPL версии 3 или более поздней "
                       "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                       "Это свободная программа: её можно изменять и распространять.\n"
                       "Гарантий нет в той мере, в какой это допускает закон.");
}
} // namespace ProgramInfo
