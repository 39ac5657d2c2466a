/*
 * Tells whether a text has any character of Unicode category Cc, and gives the translated reason
 * for refusing one.
 */
#include "plaintext.h"

#include <QCoreApplication>

#include <algorithm>

namespace PlainText {

bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString controlCharacterFault()
{
    return QCoreApplication::translate("PlainText", "недопустимый управляющий символ");
}

} // namespace PlainText
