/*
 * Operator-facing texts about setup.cfg, each an inline function that looks up its source text
 * through QCoreApplication::translate under the context "ConfigTexts", so every call follows
 * whatever translator is installed at that moment.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// Why setup.cfg could not be written or read, as the operator is told it.
namespace ConfigTexts {
// %1 the file, %2 one of the reasons below.
inline QString configSaveFailed()
{
    // Translations are found by context and source text together: changing either string leaves
    // existing translations unmatched and shows this text as it stands.
    return QCoreApplication::translate("ConfigTexts",
                                       "Не удалось сохранить настройки в файл %1: %2");
}
// The reasons start in lower case and end with a full stop, because each fills %2 of
// configSaveFailed.
inline QString noConfigFolder()
{
    return QCoreApplication::translate("ConfigTexts", "папка не существует.");
}
inline QString configIsFolder()
{
    return QCoreApplication::translate("ConfigTexts", "на месте файла находится папка.");
}
inline QString configUnreadable()
{
    return QCoreApplication::translate("ConfigTexts", "файл не читается.");
}
inline QString configWriteFailed()
{
    return QCoreApplication::translate("ConfigTexts",
                                       "ошибка записи (возможно, на диске нет места).");
}
inline QString configNoAccess()
{
    return QCoreApplication::translate("ConfigTexts", "нет доступа к файлу или папке.");
}
inline QString configFileSystemError()
{
    return QCoreApplication::translate("ConfigTexts", "ошибка файловой системы.");
}
// %1 the file.
inline QString configNotAConfig()
{
    // Used once at the start, when the path holds something other than a settings file.
    return QCoreApplication::translate(
        "ConfigTexts", "%1 не является файлом настроек: программа работает с настройками по "
                       "умолчанию и не будет записывать этот файл.");
}
} // namespace ConfigTexts
