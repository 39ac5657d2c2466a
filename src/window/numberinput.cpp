#include "numberinput.h"

#include "windowtexts.h"

#include <QLocale>

int parseInteger(const QString &text)
{
    bool ok = false;
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    if (!ok)
        throw InputError(WindowTexts::kNotAnInteger.arg(text));
    return value;
}

double parseNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw InputError(WindowTexts::kNotANumber.arg(text));
    return value;
}
