/*
 * Every function calls QCoreApplication::translate under the "LineToolTexts" context, and a
 * translation is found by that context together with the exact source text, so editing either
 * leaves the text untranslated until the translation files are updated. The functions return fresh
 * strings, while the constants are inline, so each is a single object shared by every file that
 * includes this header. Texts with %1 or %2 are filled by the caller with QString::arg, and each
 * translation must keep those placeholders.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// What the line scan and the profile dialogs show. Each text is looked up in the translation when
// it is asked for; names and signs, the same in every language, are constants.
namespace LineToolTexts {
// Protocol names, shown as they stand in every language.
inline const QString kNativeProtocol = QStringLiteral("Korsalin");
inline const QString kModbusProtocol = QStringLiteral("ModBus RTU");
// Line scan.
// In the status line, beside the monitor.
inline QString scanButton()
{
    // Text of the button that starts the line scan.
    return QCoreApplication::translate("LineToolTexts", "Поиск приборов");
}
inline QString scanCaption()
{
    // Title of the line scan window.
    return QCoreApplication::translate("LineToolTexts", "Поиск приборов на линии");
}
inline QString scanSpeed()
{
    // Heading of the scan table's speed column; the next few functions head its other columns.
    return QCoreApplication::translate("LineToolTexts", "Скорость");
}
inline QString scanProtocol()
{
    return QCoreApplication::translate("LineToolTexts", "Протокол");
}
inline QString scanAddress()
{
    return QCoreApplication::translate("LineToolTexts", "Адрес");
}
inline QString scanSerial()
{
    return QCoreApplication::translate("LineToolTexts", "Заводской номер");
}
inline QString scanYear()
{
    return QCoreApplication::translate("LineToolTexts", "Год выпуска");
}
// Shown in a scan cell when nothing is known for it.
inline const QString kScanUnknown = QStringLiteral("—");
// Where a line speed would be shown for a raw TCP server, whose own setting it is: the scan's
// speed column and the main window's title.
inline QString serverSpeed()
{
    // Lower-case, as it stands where a number of bits per second would otherwise be.
    return QCoreApplication::translate("LineToolTexts", "скорость сервера");
}
inline QString scanRunning()
{
    return QCoreApplication::translate("LineToolTexts", "Идёт поиск...");
}
// %1 how many devices.
inline QString scanDone()
{
    // The caller fills %1 with the number of devices found.
    return QCoreApplication::translate("LineToolTexts", "Поиск завершён. Найдено приборов: %1");
}
inline QString stop()
{
    // Button texts of the scan window.
    return QCoreApplication::translate("LineToolTexts", "Остановить");
}
inline QString pick()
{
    return QCoreApplication::translate("LineToolTexts", "Выбрать");
}
inline QString close()
{
    return QCoreApplication::translate("LineToolTexts", "Закрыть");
}
// Device profiles.
inline QString saveProfile()
{
    // Texts of the buttons that save or load a device profile, followed by their tooltips.
    return QCoreApplication::translate("LineToolTexts", "Сохранить профиль");
}
inline QString loadProfile()
{
    return QCoreApplication::translate("LineToolTexts", "Загрузить профиль");
}
inline QString saveProfileHint()
{
    return QCoreApplication::translate(
        "LineToolTexts", "Считать все настройки прибора и сохранить их в файл профиля");
}
inline QString loadProfileHint()
{
    return QCoreApplication::translate(
        "LineToolTexts", "Сравнить прибор с файлом профиля и записать профиль в прибор");
}
inline QString profileFilter()
{
    // The file dialog offers the pattern in parentheses, so a translation must keep "(*.json)" as
    // it is.
    return QCoreApplication::translate("LineToolTexts", "Профили приборов (*.json)");
}
inline QString profileWrite()
{
    // Text of the write button of the profile window, then of the two choices that also write
    // identity or address.
    return QCoreApplication::translate("LineToolTexts", "Записать");
}
inline QString profileWithIdentity()
{
    return QCoreApplication::translate("LineToolTexts", "Записать заводской номер и год");
}
inline QString profileWithAddress()
{
    return QCoreApplication::translate("LineToolTexts", "Записать сетевой адрес");
}
inline QString profileSetting()
{
    // Column headings of the profile comparison table.
    return QCoreApplication::translate("LineToolTexts", "Настройка");
}
inline QString profileValue()
{
    return QCoreApplication::translate("LineToolTexts", "В профиле");
}
inline QString deviceValue()
{
    return QCoreApplication::translate("LineToolTexts", "В приборе");
}
inline QString profileState()
{
    return QCoreApplication::translate("LineToolTexts", "Результат");
}
inline QString profileReading()
{
    // Progress texts shown while settings are read or written.
    return QCoreApplication::translate("LineToolTexts", "Чтение настроек прибора...");
}
inline QString profileWriting()
{
    return QCoreApplication::translate("LineToolTexts", "Запись настроек в прибор...");
}
// %1 the file.
inline QString profileSaved()
{
    return QCoreApplication::translate("LineToolTexts", "Профиль сохранён в файл %1");
}
inline QString profileEqual()
{
    // Results of a whole profile comparison or write; profileDiffers takes the count of differing
    // settings in %1.
    return QCoreApplication::translate("LineToolTexts", "Прибор совпадает с профилем");
}
inline QString profileVerified()
{
    return QCoreApplication::translate("LineToolTexts", "Профиль записан, все настройки проверены");
}
// %1 how many settings.
inline QString profileDiffers()
{
    return QCoreApplication::translate("LineToolTexts", "Отличается настроек: %1");
}
inline QString stateEqual()
{
    // State of a single setting, shown in the profile table's result column.
    return QCoreApplication::translate("LineToolTexts", "совпадает");
}
inline QString stateDiffers()
{
    return QCoreApplication::translate("LineToolTexts", "отличается");
}
inline QString stateWritten()
{
    return QCoreApplication::translate("LineToolTexts", "записано");
}
inline QString stateUnreadable()
{
    return QCoreApplication::translate("LineToolTexts", "не читается");
}
// Written, perhaps taken, not read back: the write was interrupted or its reply was not the unit's.
inline QString stateUnconfirmed()
{
    return QCoreApplication::translate("LineToolTexts", "не подтверждено");
}
// %1 the device's reason.
inline QString stateRefused()
{
    return QCoreApplication::translate("LineToolTexts", "отказ: %1");
}
// Commissioning.
inline QString commissionAction()
{
    // Menu action that opens the commissioning window; the next texts are its caption and buttons.
    return QCoreApplication::translate("LineToolTexts", "Ввод в эксплуатацию…");
}
inline QString commissionCaption()
{
    return QCoreApplication::translate("LineToolTexts", "Ввод в эксплуатацию");
}
inline QString commissionPlan()
{
    return QCoreApplication::translate("LineToolTexts", "План...");
}
inline QString commissionReport()
{
    return QCoreApplication::translate("LineToolTexts", "Протокол...");
}
inline QString commissionProfile()
{
    return QCoreApplication::translate("LineToolTexts", "Профиль...");
}
inline QString commissionPlanFilter()
{
    // As with the profile filter, the pattern in parentheses must survive translation; plans and
    // reports both use CSV.
    return QCoreApplication::translate("LineToolTexts", "Планы (*.csv)");
}
inline QString commissionReportFilter()
{
    return QCoreApplication::translate("LineToolTexts", "Протоколы (*.csv)");
}
inline QString commissionScan()
{
    // Caption of the option to look for the device at every speed and protocol.
    return QCoreApplication::translate("LineToolTexts",
                                       "Искать прибор на всех скоростях и протоколах");
}
inline QString commissionStart()
{
    return QCoreApplication::translate("LineToolTexts", "Начать");
}
inline QString commissionRetry()
{
    return QCoreApplication::translate("LineToolTexts", "Повторить");
}
inline QString commissionSkip()
{
    return QCoreApplication::translate("LineToolTexts", "Пропустить");
}
inline QString commissionRow()
{
    // Column headings of the commissioning table.
    return QCoreApplication::translate("LineToolTexts", "Строка");
}
inline QString commissionProfileColumn()
{
    return QCoreApplication::translate("LineToolTexts", "Профиль");
}
inline QString commissionNoReport()
{
    return QCoreApplication::translate("LineToolTexts", "Не задан файл протокола");
}
// %1 the row, %2 the address it is to get.
inline QString commissionWaiting()
{
    return QCoreApplication::translate("LineToolTexts", "Строка %1: подключите прибор (адрес %2)");
}
inline QString commissionWritingProfile()
{
    // Takes the same row number in %1 as commissionWaiting.
    return QCoreApplication::translate("LineToolTexts", "Строка %1: запись профиля");
}
inline QString commissionWritingIdentity()
{
    return QCoreApplication::translate("LineToolTexts", "Строка %1: запись заводского номера");
}
inline QString commissionWritingAddress()
{
    // %1 the row, %2 the address being written or checked, as in commissionWaiting.
    return QCoreApplication::translate("LineToolTexts", "Строка %1: запись адреса %2");
}
inline QString commissionVerifying()
{
    return QCoreApplication::translate("LineToolTexts", "Строка %1: проверка по адресу %2");
}
// %1 the factory number.
inline QString commissionAlreadyDone()
{
    return QCoreApplication::translate("LineToolTexts",
                                       "Прибор %1 уже введён в эксплуатацию: подключите следующий");
}
// %1 the row, %2 what went wrong.
inline QString commissionFailed()
{
    return QCoreApplication::translate("LineToolTexts", "Строка %1: %2. Повторить или пропустить?");
}
inline QString resultDiffers()
{
    // Short lower-case reasons a commissioning step failed.
    return QCoreApplication::translate("LineToolTexts", "настройки не совпали");
}
inline QString resultNoAnswer()
{
    return QCoreApplication::translate("LineToolTexts", "прибор не отвечает");
}
inline QString resultRefused()
{
    return QCoreApplication::translate("LineToolTexts", "прибор отказал");
}
inline QString resultInterrupted()
{
    return QCoreApplication::translate("LineToolTexts", "прервано");
}
// %1 units ok, %2 units in the plan.
inline QString commissionDone()
{
    return QCoreApplication::translate("LineToolTexts", "Готово. Введено приборов: %1 из %2");
}
// %1 the folder, as a link.
inline QString commissionReportFolder()
{
    return QCoreApplication::translate("LineToolTexts", "Протокол и сводка в папке %1");
}
} // namespace LineToolTexts
