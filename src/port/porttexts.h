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
// Raised on Windows only: elsewhere Qt sizes the system buffers itself.
inline QString setupFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка функции SetupComm");
}
inline QString lineSettingsFailed()
{
    return QCoreApplication::translate("PortTexts", "Ошибка функции SetCommState");
}
// Raised on Windows only, where the port's own read and write time-outs are set.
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

// A serial server over the network. Each failure names what failed first, then the port as the
// operator gave it, then the server and what to do. %1 the host, %2 the TCP port.
inline QString serverNotFound()
{
    return QCoreApplication::translate("PortTexts", "Сервер не найден");
}
inline QString serverNotFoundHint()
{
    return QCoreApplication::translate(
        "PortTexts", "Имя %1 не найдено в сети. Проверьте адрес сервера в окне «Настройка».");
}
inline QString serverRefused()
{
    return QCoreApplication::translate("PortTexts", "Сервер отказал в соединении");
}
inline QString serverRefusedHint()
{
    return QCoreApplication::translate(
        "PortTexts", "Сервер %1 не принимает соединения на порту %2. Проверьте номер порта и "
                     "включён ли порт в настройке сервера.");
}
inline QString serverSilent()
{
    return QCoreApplication::translate("PortTexts", "Сервер не отвечает");
}
inline QString serverSilentHint()
{
    return QCoreApplication::translate(
        "PortTexts", "Сервер %1 не ответил на порту %2 за 3 с. Проверьте, включён ли он и "
                     "доступна ли сеть.");
}
inline QString serverNoComPortHint()
{
    return QCoreApplication::translate(
        "PortTexts", "Сервер %1 принял соединение на порту %2, но не ответил на согласование "
                     "RFC 2217 за 3 с.");
}
inline QString portTaken()
{
    return QCoreApplication::translate("PortTexts", "Порт занят другим соединением");
}
inline QString portTakenHint()
{
    return QCoreApplication::translate(
        "PortTexts", "Сервер %1 закрыл соединение на порту %2: с линией уже работает другой "
                     "клиент, или сервер ещё держит прежний сеанс. Повторите попытку позже.");
}
inline QString comPortRefused()
{
    return QCoreApplication::translate("PortTexts", "Сервер не поддерживает RFC 2217");
}
inline QString comPortRefusedHint()
{
    return QCoreApplication::translate(
        "PortTexts", "Сервер %1 на порту %2 не даёт задавать скорость линии. Если скорость "
                     "задана в настройке сервера, выберите порт tcp://%1:%2.");
}
inline QString badNetworkPort()
{
    return QCoreApplication::translate("PortTexts", "Неверный адрес сетевого порта");
}
inline QString badNetworkPortHint()
{
    return QCoreApplication::translate(
        "PortTexts", "Ожидается rfc2217://узел:порт или tcp://узел:порт, например "
                     "rfc2217://192.168.0.10:4001.");
}
// The connection to the server dropped while the line was in use. %1 the host, %2 the TCP port.
inline QString connectionLost()
{
    return QCoreApplication::translate("PortTexts", "Связь с сервером %1 (порт %2) потеряна");
}

// The status line while a lost port is awaited and when it is back. %1 the port's name.
inline QString awaitingPort()
{
    return QCoreApplication::translate("PortTexts", "Порт %1 потерян, ожидание его подключения");
}
inline QString connecting()
{
    return QCoreApplication::translate("PortTexts", "Соединение с сервером %1");
}
inline QString portBack()
{
    return QCoreApplication::translate("PortTexts", "Порт %1 снова открыт");
}

} // namespace PortTexts
