#pragma once

#include <QString>

// Failures of the serial port as the operator sees them. The port raises only those a Qt serial
// port can report; the rest are kept so that the whole set reads as the operator knows it.
namespace PortTexts {

inline const QString kNotFound = QStringLiteral("Попытка открыть несуществующий COM-порт");
inline const QString kBusy = QStringLiteral("Порт занят другой программой");
inline const QString kNotOpen = QStringLiteral("Порт не открыт");
inline const QString kWriteFailed = QStringLiteral("Ошибка записи в порт");
inline const QString kReadFailed = QStringLiteral("Ошибка чтения из порта");
inline const QString kPurgeFailed = QStringLiteral("Ошибка функции PurgeComm");
// Never raised: Qt sizes the system buffers itself.
inline const QString kSetupFailed = QStringLiteral("Ошибка функции SetupComm");
inline const QString kLineSettingsFailed = QStringLiteral("Ошибка функции SetCommState");
// Never raised: reads take what has arrived, writes are bounded by the port itself.
inline const QString kTimeoutsFailed = QStringLiteral("Ошибка функции SetCommTimeouts");
// Never raised: Qt has no separate call for the line's error state.
inline const QString kLineErrorFailed = QStringLiteral("Ошибка функции ClearCommError");
inline const QString kChangeWhileOpen = QStringLiteral("Нельзя менять свойство, пока порт открыт");
// Never raised: Qt's list of ports cannot fail, it only comes back empty.
inline const QString kPortListFailed = QStringLiteral("Ошибка обращения к системному реестру");

// A port that did not open: the name and what to do follow the short text. %1 the port's name.
inline const QString kPortLine = QStringLiteral("Порт: %1");
inline const QString kNoAccess = QStringLiteral("Нет доступа к порту");
// %1 the device file.
inline const QString kMissingHint = QStringLiteral(
    "Устройство %1 не существует. Проверьте, подключён ли адаптер, и выберите порт в окне "
    "«Настройка».");
inline const QString kNoPortHint = QStringLiteral(
    "В системе не найдено ни одного последовательного порта. Подключите адаптер и выберите "
    "порт в окне «Настройка».");
inline const QString kBusyHint = QStringLiteral(
    "Закройте программу, которая его использует, или выберите другой порт в окне «Настройка».");
// %1 the device file, %2 the group that owns it.
inline const QString kJoinGroupHint =
    QStringLiteral("У пользователя нет прав на чтение и запись %1. Добавьте его в группу %2 "
                   "(sudo usermod -aG %2 $USER), затем выйдите из системы и войдите снова.");
inline const QString kAskForAccessHint = QStringLiteral(
    "У пользователя нет прав на чтение и запись %1. Попросите администратора открыть доступ.");
inline const QString kNotSerialHint = QStringLiteral("%1 не является последовательным портом.");
inline const QString kRefusedHint = QStringLiteral("Система не смогла открыть устройство %1.");

// The status line while a lost port is awaited and when it is back. %1 the port's name.
inline const QString kAwaitingPort = QStringLiteral("Порт %1 потерян, ожидание его подключения");
inline const QString kPortBack = QStringLiteral("Порт %1 снова открыт");

} // namespace PortTexts
