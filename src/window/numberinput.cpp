/*
 * Reads numbers typed by the operator in the C locale, so the result does not depend on the
 * system's settings. toInteger reports failure as an empty optional, while parseInteger and
 * parseNumber throw InputError whose message quotes the text as typed, blanks included.
 */
#include "numberinput.h"

#include "windowtexts.h"

#include <QLocale>

namespace {

// "." as the decimal point whatever the system's locale, and "1,000" is not a thousand.
QLocale operatorLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

std::optional<int> toInteger(const QString &text)
{
    bool ok = false;
    // Fails on an empty text, trailing characters and values beyond int, such as "2147483648".
    const int value = operatorLocale().toInt(text.trimmed(), &ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int parseInteger(const QString &text)
{
    const std::optional<int> value = toInteger(text);
    if (!value)
        throw InputError(WindowTexts::notAnInteger().arg(text));
    return *value;
}

double parseNumber(const QString &text)
{
    bool ok = false;
    const double value = operatorLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw InputError(WindowTexts::notANumber().arg(text));
    return value;
}
