#pragma once

#include <QString>

// What the operator window shows to the operator.
namespace WindowTexts {
// %1 the file, %2 the system's reason.
inline const QString kConfigSaveFailed =
    QStringLiteral("Не удалось сохранить настройки в файл %1: %2");
// %1 the text the operator typed.
inline const QString kNotAnInteger = QStringLiteral("\"%1\" не является целым числом");
inline const QString kNotANumber = QStringLiteral("\"%1\" не является числом");
} // namespace WindowTexts
