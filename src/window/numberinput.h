#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A text typed by the operator that is not the number it must be. Its message is shown as is.
class InputError : public std::runtime_error
{
public:
    explicit InputError(const QString &text)
        : std::runtime_error(text.toStdString())
    {}
};

// Whole decimal number (sign allowed, blanks around it ignored, no group separators such as
// "1,000"); nothing otherwise.
std::optional<int> toInteger(const QString &text);
// The same; raises InputError for a text that is no such number.
int parseInteger(const QString &text);
// Decimal number with "." as separator, whatever the locale, without group separators; raises
// InputError otherwise.
double parseNumber(const QString &text);
