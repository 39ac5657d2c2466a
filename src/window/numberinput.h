#pragma once

#include <QString>

#include <stdexcept>

// A text typed by the operator that is not the number it must be. Its message is shown as is.
class InputError : public std::runtime_error
{
public:
    explicit InputError(const QString &text)
        : std::runtime_error(text.toStdString())
    {}
};

// Whole decimal number (sign allowed, blanks around it ignored); raises InputError otherwise.
int parseInteger(const QString &text);
// Decimal number with "." as separator, whatever the locale; raises InputError otherwise.
double parseNumber(const QString &text);
