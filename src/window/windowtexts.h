#pragma once

#include "programinfo.h"

#include <QCoreApplication>
#include <QString>

// What the operator window shows to the operator. Each text is looked up in the translation when
// it is asked for; names and signs, the same in every language, are constants.
namespace WindowTexts {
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
// Beside the digits of a reading more than they show, with the whole reading (%1).
inline QString overflowHint()
{
    return QCoreApplication::translate("WindowTexts",
                                       "Показание %1 больше, чем помещается в четыре разряда");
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
inline QString errorCaption()
{
    return QCoreApplication::translate("WindowTexts", "Ошибка");
}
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
inline QString serverSpeedHint()
{
    return QCoreApplication::translate(
        "WindowTexts", "Скорость линии задана в настройке сервера; программа её не меняет.");
}
// The port typed by hand into the settings dialog, once it is open. %1 the port.
inline QString portForThisRun()
{
    return QCoreApplication::translate(
        "WindowTexts", "Порт %1 — только на этот сеанс: сохраняется лишь порт из списка");
}
// At start. %1 the port, %2 the settings button, %3 the scan button.
inline QString portMissing()
{
    return QCoreApplication::translate(
        "WindowTexts", "Порт %1 не найден. Выберите порт: \"%2\", или найдите прибор: \"%3\"");
}
inline QString noPortConfigured()
{
    return QCoreApplication::translate(
        "WindowTexts", "Порт не выбран. Выберите порт: \"%1\", или найдите прибор: \"%2\"");
}
// Asked when a line tool is called for without a port to work on. %1 the port.
inline QString portMissingOfferSettings()
{
    return QCoreApplication::translate("WindowTexts",
                                       "Порт %1 не найден. Выбрать порт в настройке?");
}
inline QString noPortOfferSettings()
{
    return QCoreApplication::translate("WindowTexts", "Порт не выбран. Выбрать порт в настройке?");
}
// The status line's field of the port in use.
inline QString noPort()
{
    return QCoreApplication::translate("WindowTexts", "Нет порта");
}
inline QString portFieldHint()
{
    return QCoreApplication::translate("WindowTexts",
                                       "Порт обмена: %1\nНажмите, чтобы выбрать другой");
}
inline QString manualTitle()
{
    return QCoreApplication::translate("WindowTexts", "Руководство оператора");
}
// Asked when a discovery found no device at the line's speed and protocol.
inline QString offerLineScan()
{
    return QCoreApplication::translate("WindowTexts",
                                       "Прибор не найден. Искать на всех скоростях?");
}
// "Pultimo-485 4.14        Протокол: <protocol>   <speed>"
inline QString title(const QString &protocol, const QString &speed)
{
    return QCoreApplication::translate("WindowTexts", "%1 %2        Протокол: %3   %4")
        .arg(ProgramInfo::kProductName, ProgramInfo::kVersion, protocol, speed);
}
// "<status>         <requests> / <checksum errors> / <missed replies>"
inline QString withCounters(const QString &status, int requests, int checksumErrors, int missed)
{
    return QStringLiteral("%1         %2 / %3 / %4")
        .arg(status, QString::number(requests), QString::number(checksumErrors),
             QString::number(missed));
}
} // namespace WindowTexts
