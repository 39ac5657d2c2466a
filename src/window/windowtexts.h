#pragma once

#include "version.h"

#include <QCoreApplication>
#include <QString>

// What the operator window shows to the operator. Each text is looked up in the translation when
// it is asked for; names and signs, the same in every language, are constants.
namespace WindowTexts {
// %1 the file, %2 one of the reasons below.
inline QString configSaveFailed()
{
    return QCoreApplication::translate("WindowTexts",
                                       "Не удалось сохранить настройки в файл %1: %2");
}
inline QString noConfigFolder()
{
    return QCoreApplication::translate("WindowTexts", "папка не существует.");
}
inline QString configIsFolder()
{
    return QCoreApplication::translate("WindowTexts", "на месте файла находится папка.");
}
inline QString configUnreadable()
{
    return QCoreApplication::translate("WindowTexts", "файл не читается.");
}
inline QString configWriteFailed()
{
    return QCoreApplication::translate("WindowTexts",
                                       "ошибка записи (возможно, на диске нет места).");
}
inline QString configNoAccess()
{
    return QCoreApplication::translate("WindowTexts", "нет доступа к файлу или папке.");
}
inline QString configFileSystemError()
{
    return QCoreApplication::translate("WindowTexts", "ошибка файловой системы.");
}
// %1 the file.
inline QString configNotAConfig()
{
    return QCoreApplication::translate(
        "WindowTexts", "%1 не является файлом настроек: программа работает с настройками по "
                       "умолчанию и не будет записывать этот файл.");
}
// %1 the text the operator typed.
inline QString notAnInteger()
{
    return QCoreApplication::translate("WindowTexts", "\"%1\" не является целым числом");
}
inline QString notANumber()
{
    return QCoreApplication::translate("WindowTexts", "\"%1\" не является числом");
}
// The readings cycle was started with no parameter ticked.
inline QString noParameterTicked()
{
    return QCoreApplication::translate("WindowTexts", "Не выбран ни один параметр");
}
// Parameters page.
inline QString unitNotSelected()
{
    return QCoreApplication::translate("WindowTexts", "Неверно задана единица измерения");
}
inline QString setpointInvalid()
{
    return QCoreApplication::translate("WindowTexts", "Неверное значение уставки");
}
inline QString factoryNumberInvalid()
{
    return QCoreApplication::translate("WindowTexts", "Неверно задан заводской номер");
}
// Main window.
inline const QString kProductName = QStringLiteral("Pultimo-485");
inline const QString kVersion = QStringLiteral(PULTIMO_VERSION);
// Under the name and version that --version prints, in both programs.
inline QString licenceNotice()
{
    return QCoreApplication::translate(
        "WindowTexts", "Лицензия GPL-3.0-or-later: GNU GPL версии 3 или более поздней "
                       "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                       "Это свободная программа: её можно изменять и распространять.\n"
                       "Гарантий нет в той мере, в какой это допускает закон.");
}
inline QString errorCaption()
{
    return QCoreApplication::translate("WindowTexts", "Ошибка");
}
inline const QString kNativeProtocol = QStringLiteral("Korsalin");
inline const QString kModbusProtocol = QStringLiteral("ModBus RTU");
inline const QString kSwitchToModbus = QStringLiteral("MB RTU");
inline QString switchToModbusHint()
{
    return QCoreApplication::translate("WindowTexts", "Сменить протокол в приборе на ModBus RTU");
}
inline const QString kSwitchToNative = QStringLiteral("KS");
inline QString switchToNativeHint()
{
    return QCoreApplication::translate("WindowTexts", "Сменить протокол в приборе на Korsalin");
}

// A serial server over the network, in the settings dialog.
inline QString networkPortEntry()
{
    return QCoreApplication::translate("WindowTexts", "Сетевой порт…");
}
inline QString networkKind()
{
    return QCoreApplication::translate("WindowTexts", "Вид");
}
inline QString networkKindRfc2217()
{
    return QCoreApplication::translate("WindowTexts", "RFC 2217");
}
inline QString networkKindRaw()
{
    return QCoreApplication::translate("WindowTexts", "TCP");
}
inline QString networkHost()
{
    return QCoreApplication::translate("WindowTexts", "Сервер");
}
inline QString networkTcpPort()
{
    return QCoreApplication::translate("WindowTexts", "Порт TCP");
}
inline QString replyTimeout()
{
    return QCoreApplication::translate("WindowTexts", "Ответ, мс");
}
inline QString replyTimeoutHint()
{
    return QCoreApplication::translate(
        "WindowTexts", "Сколько ждать ответа прибора. Сервер под нагрузкой добавляет задержку.");
}
// Where the line speed is shown for a raw TCP server, whose own setting it is.
inline QString serverSpeed()
{
    return QCoreApplication::translate("WindowTexts", "скорость сервера");
}
inline QString serverSpeedHint()
{
    return QCoreApplication::translate(
        "WindowTexts", "Скорость линии задана в настройке сервера; программа её не меняет.");
}

// Line scan.
inline QString scanAction()
{
    return QCoreApplication::translate("WindowTexts", "Поиск приборов на линии...");
}
inline QString scanCaption()
{
    return QCoreApplication::translate("WindowTexts", "Поиск приборов на линии");
}
inline QString scanSpeed()
{
    return QCoreApplication::translate("WindowTexts", "Скорость");
}
inline QString scanProtocol()
{
    return QCoreApplication::translate("WindowTexts", "Протокол");
}
inline QString scanAddress()
{
    return QCoreApplication::translate("WindowTexts", "Адрес");
}
inline QString scanSerial()
{
    return QCoreApplication::translate("WindowTexts", "Заводской номер");
}
inline QString scanYear()
{
    return QCoreApplication::translate("WindowTexts", "Год выпуска");
}
inline const QString kScanUnknown = QStringLiteral("—");
inline QString scanRunning()
{
    return QCoreApplication::translate("WindowTexts", "Идёт поиск...");
}
// %1 how many devices.
inline QString scanDone()
{
    return QCoreApplication::translate("WindowTexts", "Поиск завершён. Найдено приборов: %1");
}
inline QString stop()
{
    return QCoreApplication::translate("WindowTexts", "Остановить");
}
inline QString pick()
{
    return QCoreApplication::translate("WindowTexts", "Выбрать");
}
inline QString close()
{
    return QCoreApplication::translate("WindowTexts", "Закрыть");
}
// Device profiles.
inline QString saveProfile()
{
    return QCoreApplication::translate("WindowTexts", "Сохранить профиль");
}
inline QString loadProfile()
{
    return QCoreApplication::translate("WindowTexts", "Загрузить профиль");
}
inline QString saveProfileHint()
{
    return QCoreApplication::translate(
        "WindowTexts", "Считать все настройки прибора и сохранить их в файл профиля");
}
inline QString loadProfileHint()
{
    return QCoreApplication::translate(
        "WindowTexts", "Сравнить прибор с файлом профиля и записать профиль в прибор");
}
inline QString profileFilter()
{
    return QCoreApplication::translate("WindowTexts", "Профили приборов (*.json)");
}
inline QString profileWrite()
{
    return QCoreApplication::translate("WindowTexts", "Записать");
}
inline QString profileWithIdentity()
{
    return QCoreApplication::translate("WindowTexts", "Записать заводской номер и год");
}
inline QString profileWithAddress()
{
    return QCoreApplication::translate("WindowTexts", "Записать сетевой адрес");
}
inline QString profileSetting()
{
    return QCoreApplication::translate("WindowTexts", "Настройка");
}
inline QString profileValue()
{
    return QCoreApplication::translate("WindowTexts", "В профиле");
}
inline QString deviceValue()
{
    return QCoreApplication::translate("WindowTexts", "В приборе");
}
inline QString profileState()
{
    return QCoreApplication::translate("WindowTexts", "Результат");
}
inline QString profileReading()
{
    return QCoreApplication::translate("WindowTexts", "Чтение настроек прибора...");
}
inline QString profileWriting()
{
    return QCoreApplication::translate("WindowTexts", "Запись настроек в прибор...");
}
// %1 the file.
inline QString profileSaved()
{
    return QCoreApplication::translate("WindowTexts", "Профиль сохранён в файл %1");
}
inline QString profileEqual()
{
    return QCoreApplication::translate("WindowTexts", "Прибор совпадает с профилем");
}
inline QString profileVerified()
{
    return QCoreApplication::translate("WindowTexts", "Профиль записан, все настройки проверены");
}
// %1 how many settings.
inline QString profileDiffers()
{
    return QCoreApplication::translate("WindowTexts", "Отличается настроек: %1");
}
inline QString stateEqual()
{
    return QCoreApplication::translate("WindowTexts", "совпадает");
}
inline QString stateDiffers()
{
    return QCoreApplication::translate("WindowTexts", "отличается");
}
inline QString stateWritten()
{
    return QCoreApplication::translate("WindowTexts", "записано");
}
inline QString stateUnreadable()
{
    return QCoreApplication::translate("WindowTexts", "не читается");
}
// %1 the device's reason.
inline QString stateRefused()
{
    return QCoreApplication::translate("WindowTexts", "отказ: %1");
}

// "Pultimo-485 4.14        Протокол: <protocol>   <speed>"
inline QString title(const QString &protocol, const QString &speed)
{
    return QCoreApplication::translate("WindowTexts", "%1 %2        Протокол: %3   %4")
        .arg(kProductName, kVersion, protocol, speed);
}

// "<status>         <requests> / <checksum errors> / <missed replies>"
inline QString withCounters(const QString &status, int requests, int checksumErrors, int missed)
{
    return QStringLiteral("%1         %2 / %3 / %4")
        .arg(status, QString::number(requests), QString::number(checksumErrors),
             QString::number(missed));
}
} // namespace WindowTexts
