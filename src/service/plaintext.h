#pragma once

#include <QString>

// Texts a file gives for the line or the report (a plan's cells, a profile's information text)
// are plain: a NUL or another control character would cut the text short or reach a terminal.
namespace PlainText {
bool holdsControlCharacter(const QString &text);
// Why such a text is refused.
QString controlCharacterFault();
} // namespace PlainText
