#pragma once

#include <QStringView>

#include <optional>

// The language of the operator's texts: Russian is the program's own, English a translation.
enum class Language { Russian, English };

// "ru" or "en", as setup.cfg and the command line write it, in either case; nothing for anything
// else.
std::optional<Language> languageFromCode(QStringView code);
