/*
 * Finds the name case-sensitively, then collects the first run of digits and dots after it.
 */
#include "versionscan.h"

std::optional<QString> scanVersion(const QString &productName, const QString &pageText)
{
    const qsizetype at = pageText.indexOf(productName, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    QString version;
    // For "Pultimo v1.2;" the space is skipped, "v" is passed over, "1.2" is taken and ";" ends
    // it. With no digit after the name, an empty string is returned, not nullopt.
    for (qsizetype i = at + productName.size() + 1; i < pageText.size() - 1; ++i) {
        const QChar c = pageText.at(i);
        if (c.isDigit() || c == u'.') {
            if (version.size() == kMaxVersionLength)
                return std::nullopt;
            version.append(c);
        } else if (!version.isEmpty()) {
            break;
        }
    }
    return version;
}
