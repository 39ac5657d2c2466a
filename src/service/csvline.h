#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The fields of one CSV line: separated by commas, a field in double quotes may hold commas and
// doubled quotes. Nothing when a quote is left open.
std::optional<QStringList> csvFields(const QString &line);
