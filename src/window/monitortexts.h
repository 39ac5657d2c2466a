#pragma once

#include <QString>
#include <QStringList>

// What the line monitor, the readings log and the trend show to the operator.
namespace MonitorTexts {
inline const QString kMonitorTitle = QStringLiteral("Монитор линии");
inline const QString kMonitorButton = QStringLiteral("Монитор линии");
inline const QStringList kColumns = {
    QStringLiteral("Время (с)"), QStringLiteral("Направление"), QStringLiteral("Байты"),
    QStringLiteral("Команда"),   QStringLiteral("Адрес"),       QStringLiteral("Параметр"),
    QStringLiteral("Значение"),  QStringLiteral("Итог"),        QStringLiteral("Ответ через (мс)"),
};
inline const QString kRequest = QStringLiteral("→");
inline const QString kReply = QStringLiteral("←");
inline const QString kGood = QStringLiteral("норма");
inline const QString kChecksumError = QStringLiteral("ошибка CRC");
inline const QString kNoReply = QStringLiteral("нет ответа");
inline const QString kShortReply = QStringLiteral("короткий ответ");
// %1 the exception code.
// %1 bytes received beyond the reply, or of a reply too short to take.
inline const QString kExtraBytes = QStringLiteral(" (+%1 байт)");
inline const QString kException = QStringLiteral("исключение %1");
// %1 requests, %2 checksum errors, %3 missed replies.
inline const QString kCounters =
    QStringLiteral("Запросов: %1     Ошибок CRC: %2     Нет ответа: %3");
// The outcome filter, in the order of LineTraceModel::Filter.
inline const QStringList kFilters = {
    QStringLiteral("Все"),
    QStringLiteral("Только сбои"),
    QStringLiteral("Норма"),
    QStringLiteral("Ошибка CRC"),
    QStringLiteral("Нет ответа"),
    QStringLiteral("Исключение"),
    QStringLiteral("Короткий ответ"),
};
inline const QString kPause = QStringLiteral("Пауза");
inline const QString kClear = QStringLiteral("Очистить");
inline const QString kCopy = QStringLiteral("Копировать");
inline const QString kExport = QStringLiteral("Сохранить…");
inline const QString kExportCaption = QStringLiteral("Сохранить записи линии");
inline const QString kExportFilters = QStringLiteral("Текст (*.txt);;CSV (*.csv)");
// %1 the file, %2 the system's reason.
inline const QString kWriteFailed = QStringLiteral("Не удалось записать файл %1: %2");

// Readings log and trend, on the readings page.
inline const QString kLogButton = QStringLiteral("Журнал…");
inline const QString kLogHint = QStringLiteral("Записывать показания в файл CSV");
inline const QString kLogCaption = QStringLiteral("Журнал показаний");
inline const QString kLogFilter = QStringLiteral("CSV (*.csv)");
// %1 the file.
inline const QString kLogReplace = QStringLiteral("Файл %1 уже существует. Заменить его?");
// %1 the file.
inline const QString kLogWriting = QStringLiteral("Запись показаний в %1");
inline const QString kTrendButton = QStringLiteral("Тренд");
inline const QString kTrendTitle = QStringLiteral("Тренд показаний");
// %1 the parameter number.
inline const QString kTrendParameter = QStringLiteral("Пар.%1");
// %1 minutes before the latest reading.
inline const QString kTrendMinutesAgo = QStringLiteral("−%1 мин");
} // namespace MonitorTexts
