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

// "<text> (<count>)", the running count shown while polling.
inline QString counted(const QString &text, int count)
{
    return QStringLiteral("%1 (%2)").arg(text).arg(count);
}

} // namespace ExchangeTexts
