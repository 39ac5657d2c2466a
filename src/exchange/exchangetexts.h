#pragma once

#include <QString>

// Texts the exchange engine shows to the operator.
namespace ExchangeTexts {

inline const QString kNoReply = QStringLiteral("Прибор не отвечает");
inline const QString kChecksumError = QStringLiteral("Ошибка контрольной суммы");
inline const QString kChecksumErrorBox = QStringLiteral("Ошибка контрольной суммы !");
inline const QString kNoSuchParameter = QStringLiteral("Несуществующий параметр");
inline const QString kBadParameterValue = QStringLiteral("Неверное значение параметра");
inline const QString kHardwareProtection = QStringLiteral("Аппаратная защита");
inline const QString kSuccess = QStringLiteral("Операция выполнена успешно");
inline const QString kNumberLocked = QStringLiteral("Невозможно изменить номер");
inline const QString kBadFactoryNumber = QStringLiteral("Неверно задан заводской номер");
inline const QString kNoModbusForm = QStringLiteral("Команда недоступна в протоколе ModBus RTU");
inline const QString kShortReply = QStringLiteral("Неполный ответ прибора");

// "Прибор вернул исключение ModBus <code>"
inline QString modbusException(int code)
{
    return QStringLiteral("Прибор вернул исключение ModBus %1").arg(code);
}

// "Сетевой адрес найденого прибора: <address>    Протокол: <KS|MB>"
inline QString foundDevice(int address, bool modbus)
{
    return QStringLiteral("Сетевой адрес найденого прибора: %1    Протокол: %2")
        .arg(address)
        .arg(modbus ? QStringLiteral("MB") : QStringLiteral("KS"));
}

// "<text> (<count>)", the running count shown while polling.
inline QString counted(const QString &text, int count)
{
    return QStringLiteral("%1 (%2)").arg(text).arg(count);
}

} // namespace ExchangeTexts
