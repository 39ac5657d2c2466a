#pragma once

#include <QCoreApplication>
#include <QString>

// Failures of the serial port as the operator sees them. The port raises only those a Qt serial
// port can report; the rest are kept so that the whole set reads as the operator knows it. Each
// text is looked up in the translation when it is asked for.
namespace PortTexts {

inline QString notFound()
{
    return QCoreApplication::translate("PortTexts", "Попытка открыть несуществующий COM-порт");
}
inline QString busy()
{
    return QCoreApplication::translate("PortTexts", "Порт занят другой программой");
}
inline QString notOpen()
{
    return QCoreApplication::translate("PortTexts", "Порт не открыт");
}
inline QString writeFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка записи в порт");
}
inline QString readFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка чтения из порта");
}
inline QString purgeFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка функции PurgeComm");
}
// Under purgeFailed(), which names a Windows function. %1 the port's name, %2 the system's reason.
inline QString purgeHint()
{
    return QCoreApplication::translate("PortTexts",
                                       "Система не смогла очистить очереди порта %1: %2");
}
// Never raised: Qt sizes the system buffers itself.
inline QString setupFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка функции SetupComm");
}
inline QString lineSettingsFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка функции SetCommState");
}
// Never raised: reads take what has arrived, writes are bounded by the port itself.
inline QString timeoutsFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка функции SetCommTimeouts");
}
// Never raised: Qt has no separate call for the line's error state.
inline QString lineErrorFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка функции ClearCommError");
}
inline QString changeWhileOpen()
{
    return QCoreApplication::translate("PortTexts", "Нельзя менять свойство, пока порт открыт");
}
// Never raised: Qt's list of ports cannot fail, it only comes back empty.
inline QString portListFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка обращения к системному реестру");
}

// A port that did not open: the name and what to do follow the short text. %1 the port's name.
inline QString portLine()
{
    return QCoreApplication::translate("PortTexts", "Порт: %1");
}
inline QString noAccess()
{
    return QCoreApplication::translate("PortTexts", "Нет доступа к порту");
}
// %1 the device file.
inline QString missingHint()
{
    return QCoreApplication::translate(
        "PortTexts",
        "Устройство %1 не существует. Проверьте, подключён ли адаптер, и выберите порт в окне "
        "«Настройка».");
}
inline QString noPortHint()
{
    return QCoreApplication::translate(
        "PortTexts",
        "В системе не найдено ни одного последовательного порта. Подключите адаптер и выберите "
        "порт в окне «Настройка».");
}
inline QString busyHint()
{
    return QCoreApplication::translate(
        "PortTexts",
        "Закройте программу, которая его использует, или выберите другой порт в окне «Настройка».");
}
// %1 the device file, %2 the group that owns it.
inline QString joinGroupHint()
{
    return QCoreApplication::translate(
        "PortTexts", "У пользователя нет прав на чтение и запись %1. Добавьте его в группу %2 "
                     "(sudo usermod -aG %2 $USER), затем выйдите из системы и войдите снова.");
}
inline QString askForAccessHint()
{
    return QCoreApplication::translate(
        "PortTexts",
        "У пользователя нет прав на чтение и запись %1. Попросите администратора открыть доступ.");
}
inline QString notSerialHint()
{
    return QCoreApplication::translate("PortTexts", "%1 не является последовательным портом.");
}
inline QString refusedHint()
{
    return QCoreApplication::translate("PortTexts", "Система не смогла открыть устройство %1.");
}

// The status line while a lost port is awaited and when it is back. %1 the port's name.
inline QString awaitingPort()
{
    return QCoreApplication::translate("PortTexts", "Порт %1 потерян, ожидание его подключения");
}
inline QString portBack()
{
    return QCoreApplication::translate("PortTexts", "Порт %1 снова открыт");
}

} // namespace PortTexts
