#pragma once

#include <QString>

#include <optional>

// Longer texts are not versions; they would only widen the status line.
inline constexpr qsizetype kMaxVersionLength = 32;

// The version text offered behind the first occurrence of productName in pageText, or nothing
// when the name is not on the page or what stands behind it is longer than kMaxVersionLength.
// The character right behind the name is passed over, and the page's last character is never
// examined; decimal digits of any script and "." are collected until the first other character
// that follows at least one of them.
std::optional<QString> scanVersion(const QString &productName, const QString &pageText);
