#pragma once

#include <QCoreApplication>
#include <QString>

// Texts the exchange engine shows to the operator, each looked up in the translation when it is
// asked for.
namespace ExchangeTexts {

inline QString noReply()
{
    return QCoreApplication::translate("ExchangeTexts", "Прибор не отвечает");
}
inline QString checksumError()
{
    return QCoreApplication::translate("ExchangeTexts", "Ошибка контрольной суммы");
}
inline QString checksumErrorBox()
{
    return QCoreApplication::translate("ExchangeTexts", "Ошибка контрольной суммы !");
}
inline QString noSuchParameter()
{
    return QCoreApplication::translate("ExchangeTexts", "Несуществующий параметр");
}
inline QString badParameterValue()
{
    return QCoreApplication::translate("ExchangeTexts", "Неверное значение параметра");
}
inline QString hardwareProtection()
{
    return QCoreApplication::translate("ExchangeTexts", "Аппаратная защита");
}
inline QString success()
{
    return QCoreApplication::translate("ExchangeTexts", "Операция выполнена успешно");
}
inline QString numberLocked()
{
    return QCoreApplication::translate("ExchangeTexts", "Невозможно изменить номер");
}
inline QString noModbusForm()
{
    return QCoreApplication::translate("ExchangeTexts",
                                       "Команда недоступна в протоколе ModBus RTU");
}
inline QString badAddress()
{
    return QCoreApplication::translate("ExchangeTexts", "Неверно указан адрес устройства");
}
inline QString shortReply()
{
    return QCoreApplication::translate("ExchangeTexts", "Неполный ответ прибора");
}

// "Ответ от другого прибора (адрес <address>)": a good reply, but not from the unit asked.
inline QString otherDevice(int address)
{
    return QCoreApplication::translate("ExchangeTexts", "Ответ от другого прибора (адрес %1)")
        .arg(address);
}

// "Прибор вернул исключение ModBus <code>"
inline QString modbusException(int code)
{
    return QCoreApplication::translate("ExchangeTexts", "Прибор вернул исключение ModBus %1")
        .arg(code);
}

// "Сетевой адрес найденого прибора: <address>    Протокол: <KS|MB>"
inline QString foundDevice(int address, bool modbus)
{
    return QCoreApplication::translate("ExchangeTexts",
                                       "Сетевой адрес найденого прибора: %1    Протокол: %2")
        .arg(address)
        .arg(modbus ? QStringLiteral("MB") : QStringLiteral("KS"));
}

// "<text> (<count>)", the running count shown while polling.
inline QString counted(const QString &text, int count)
{
    return QStringLiteral("%1 (%2)").arg(text).arg(count);
}

} // namespace ExchangeTexts
