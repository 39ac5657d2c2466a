/*
 * Splits one CSV line character by character with one in-quotes flag; a quote may open mid-field,
 * and an empty line gives one empty field.
 */
#include "csvline.h"

#include <utility>

std::optional<QStringList> csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < line.size() && line[i + 1] == u'"')
                field += line[++i];
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << std::exchange(field, {});
        } else {
            field += c;
        }
    }
    // An unclosed quote, as in "a,b, fails the whole line.
    if (quoted)
        return std::nullopt;
    fields << field;
    return fields;
}
