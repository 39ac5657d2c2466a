/*
 * Maps a two-letter language code to a Language regardless of case; any other code gives nothing.
 */
#include "language.h"

#include <QString>

std::optional<Language> languageFromCode(QStringView code)
{
    if (code.compare(u"ru", Qt::CaseInsensitive) == 0)
        return Language::Russian;
    if (code.compare(u"en", Qt::CaseInsensitive) == 0)
        return Language::English;
    return std::nullopt;
}
