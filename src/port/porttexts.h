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

} // namespace PortTexts
