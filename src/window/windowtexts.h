#pragma once

#include <QString>

// What the operator window shows to the operator.
namespace WindowTexts {
// %1 the file, %2 one of the reasons below.
inline const QString kConfigSaveFailed =
    QStringLiteral("Не удалось сохранить настройки в файл %1: %2");
inline const QString kNoConfigFolder = QStringLiteral("папка не существует.");
inline const QString kConfigIsFolder = QStringLiteral("на месте файла находится папка.");
inline const QString kConfigUnreadable = QStringLiteral("файл не читается.");
inline const QString kConfigWriteFailed =
    QStringLiteral("ошибка записи (возможно, на диске нет места).");
inline const QString kConfigNoAccess = QStringLiteral("нет доступа к файлу или папке.");
inline const QString kConfigFileSystemError = QStringLiteral("ошибка файловой системы.");
// %1 the file.
inline const QString kConfigNotAConfig =
    QStringLiteral("%1 не является файлом настроек: программа работает с настройками по "
                   "умолчанию и не будет записывать этот файл.");
// %1 the text the operator typed.
inline const QString kNotAnInteger = QStringLiteral("\"%1\" не является целым числом");
inline const QString kNotANumber = QStringLiteral("\"%1\" не является числом");
// The readings cycle was started with no parameter ticked.
inline const QString kNoParameterTicked = QStringLiteral("Не выбран ни один параметр");
// Parameters page.
inline const QString kUnitNotSelected = QStringLiteral("Неверно задана единица измерения");
inline const QString kSetpointInvalid = QStringLiteral("Неверное значение уставки");
inline const QString kFactoryNumberInvalid = QStringLiteral("Неверно задан заводской номер");
// Main window.
inline const QString kProductName = QStringLiteral("Pultimo-485");
inline const QString kVersion = QStringLiteral("4.14");
inline const QString kErrorCaption = QStringLiteral("Ошибка");
inline const QString kNativeProtocol = QStringLiteral("Korsalin");
inline const QString kModbusProtocol = QStringLiteral("ModBus RTU");
inline const QString kSwitchToModbus = QStringLiteral("MB RTU");
inline const QString kSwitchToModbusHint =
    QStringLiteral("Сменить протокол в приборе на ModBus RTU");
inline const QString kSwitchToNative = QStringLiteral("KS");
inline const QString kSwitchToNativeHint = QStringLiteral("Сменить протокол в приборе на Korsalin");
inline const QString kBadSwitchAddress = QStringLiteral("Неверно указан адрес устройства");

// Line scan.
inline const QString kScanAction = QStringLiteral("Поиск приборов на линии...");
inline const QString kScanCaption = QStringLiteral("Поиск приборов на линии");
inline const QString kScanSpeed = QStringLiteral("Скорость");
inline const QString kScanProtocol = QStringLiteral("Протокол");
inline const QString kScanAddress = QStringLiteral("Адрес");
inline const QString kScanSerial = QStringLiteral("Заводской номер");
inline const QString kScanYear = QStringLiteral("Год выпуска");
inline const QString kScanUnknown = QStringLiteral("—");
inline const QString kScanRunning = QStringLiteral("Идёт поиск...");
// %1 how many devices.
inline const QString kScanDone = QStringLiteral("Поиск завершён. Найдено приборов: %1");
inline const QString kStop = QStringLiteral("Остановить");
inline const QString kPick = QStringLiteral("Выбрать");
inline const QString kClose = QStringLiteral("Закрыть");
// Device profiles.
inline const QString kSaveProfile = QStringLiteral("Сохранить профиль");
inline const QString kLoadProfile = QStringLiteral("Загрузить профиль");
inline const QString kSaveProfileHint =
    QStringLiteral("Считать все настройки прибора и сохранить их в файл профиля");
inline const QString kLoadProfileHint =
    QStringLiteral("Сравнить прибор с файлом профиля и записать профиль в прибор");
inline const QString kProfileFilter = QStringLiteral("Профили приборов (*.json)");
inline const QString kProfileWrite = QStringLiteral("Записать");
inline const QString kProfileWithIdentity = QStringLiteral("Записать заводской номер и год");
inline const QString kProfileWithAddress = QStringLiteral("Записать сетевой адрес");
inline const QString kProfileSetting = QStringLiteral("Настройка");
inline const QString kProfileValue = QStringLiteral("В профиле");
inline const QString kDeviceValue = QStringLiteral("В приборе");
inline const QString kProfileState = QStringLiteral("Результат");
inline const QString kProfileReading = QStringLiteral("Чтение настроек прибора...");
inline const QString kProfileWriting = QStringLiteral("Запись настроек в прибор...");
// %1 the file.
inline const QString kProfileSaved = QStringLiteral("Профиль сохранён в файл %1");
inline const QString kProfileEqual = QStringLiteral("Прибор совпадает с профилем");
inline const QString kProfileVerified = QStringLiteral("Профиль записан, все настройки проверены");
// %1 how many settings.
inline const QString kProfileDiffers = QStringLiteral("Отличается настроек: %1");
inline const QString kStateEqual = QStringLiteral("совпадает");
inline const QString kStateDiffers = QStringLiteral("отличается");
inline const QString kStateWritten = QStringLiteral("записано");
inline const QString kStateUnreadable = QStringLiteral("не читается");
// %1 the device's reason.
inline const QString kStateRefused = QStringLiteral("отказ: %1");

// "Pultimo-485 4.14        Протокол: <protocol>   <speed>"
inline QString title(const QString &protocol, const QString &speed)
{
    return QStringLiteral("%1 %2        Протокол: %3   %4")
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
