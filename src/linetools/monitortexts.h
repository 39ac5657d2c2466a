#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the line monitor, the readings log and the trend show to the operator. Each text is looked
// up in the translation when it is asked for; signs, the same in every language, are constants.
namespace MonitorTexts {
inline QString monitorTitle()
{
    return QCoreApplication::translate("MonitorTexts", "Монитор линии");
}
inline QString monitorButton()
{
    return QCoreApplication::translate("MonitorTexts", "Монитор линии");
}
inline QStringList columns()
{
    return {
        QCoreApplication::translate("MonitorTexts", "Время (с)"),
        QCoreApplication::translate("MonitorTexts", "Направление"),
        QCoreApplication::translate("MonitorTexts", "Байты"),
        QCoreApplication::translate("MonitorTexts", "Команда"),
        QCoreApplication::translate("MonitorTexts", "Адрес"),
        QCoreApplication::translate("MonitorTexts", "Параметр"),
        QCoreApplication::translate("MonitorTexts", "Значение"),
        QCoreApplication::translate("MonitorTexts", "Итог"),
        QCoreApplication::translate("MonitorTexts", "Ответ через (мс)"),
    };
}
inline const QString kRequest = QStringLiteral("→");
inline const QString kReply = QStringLiteral("←");
inline QString good()
{
    return QCoreApplication::translate("MonitorTexts", "норма");
}
inline QString checksumError()
{
    return QCoreApplication::translate("MonitorTexts", "ошибка CRC");
}
inline QString noReply()
{
    return QCoreApplication::translate("MonitorTexts", "нет ответа");
}
inline QString shortReply()
{
    return QCoreApplication::translate("MonitorTexts", "короткий ответ");
}
// %1 bytes received beyond the reply, or of a reply too short to take.
inline QString extraBytes()
{
    return QCoreApplication::translate("MonitorTexts", " (+%1 байт)");
}
// %1 the bytes received in front of the reply and passed over, in hex.
inline QString skippedBytes()
{
    return QCoreApplication::translate("MonitorTexts", " (пропущено: %1)");
}
// %1 the exception code.
inline QString exception()
{
    return QCoreApplication::translate("MonitorTexts", "исключение %1");
}
// %1 requests, %2 checksum errors, %3 missed replies.
inline QString counters()
{
    return QCoreApplication::translate("MonitorTexts",
                                       "Запросов: %1     Ошибок CRC: %2     Нет ответа: %3");
}
// The outcome filter, in the order of LineTraceModel::Filter.
inline QStringList filters()
{
    return {
        QCoreApplication::translate("MonitorTexts", "Все"),
        QCoreApplication::translate("MonitorTexts", "Только сбои"),
        QCoreApplication::translate("MonitorTexts", "Норма"),
        QCoreApplication::translate("MonitorTexts", "Ошибка CRC"),
        QCoreApplication::translate("MonitorTexts", "Нет ответа"),
        QCoreApplication::translate("MonitorTexts", "Исключение"),
        QCoreApplication::translate("MonitorTexts", "Короткий ответ"),
    };
}
inline QString pause()
{
    return QCoreApplication::translate("MonitorTexts", "Пауза");
}
inline QString clear()
{
    return QCoreApplication::translate("MonitorTexts", "Очистить");
}
inline QString copy()
{
    return QCoreApplication::translate("MonitorTexts", "Копировать");
}
// Shown in the field of the program's notes while it is empty.
inline QString notesPlaceholder()
{
    return QCoreApplication::translate("MonitorTexts",
                                       "Сообщения программы, не поместившиеся в строке состояния");
}
inline QString exportButton()
{
    return QCoreApplication::translate("MonitorTexts", "Сохранить…");
}
inline QString exportCaption()
{
    return QCoreApplication::translate("MonitorTexts", "Сохранить записи линии");
}
inline QString exportFilters()
{
    return QCoreApplication::translate("MonitorTexts", "Текст (*.txt);;CSV (*.csv)");
}
// %1 the file, %2 the system's reason.
inline QString writeFailed()
{
    return QCoreApplication::translate("MonitorTexts", "Не удалось записать файл %1: %2");
}

// Listen mode: what another master says on the line, with the window's exchange stopped.
inline QString listen()
{
    return QCoreApplication::translate("MonitorTexts", "Прослушивание");
}
inline QString listenHint()
{
    return QCoreApplication::translate(
        "MonitorTexts", "Слушать линию, не передавая ни байта: обмен программы остановлен");
}
inline QStringList unitColumns()
{
    return {
        QCoreApplication::translate("MonitorTexts", "Адрес"),
        QCoreApplication::translate("MonitorTexts", "Протокол"),
        QCoreApplication::translate("MonitorTexts", "Запросов"),
        QCoreApplication::translate("MonitorTexts", "Ответов"),
        QCoreApplication::translate("MonitorTexts", "Сбоев"),
        QCoreApplication::translate("MonitorTexts", "Последние значения"),
    };
}
inline QString unitsHint()
{
    return QCoreApplication::translate(
        "MonitorTexts", "Выберите прибор, чтобы показать его показания на индикаторах");
}

// Readings log and trend, on the readings page.
inline QString logButton()
{
    return QCoreApplication::translate("MonitorTexts", "Журнал…");
}
inline QString logHint()
{
    return QCoreApplication::translate("MonitorTexts", "Записывать показания в файл CSV");
}
inline QString logCaption()
{
    return QCoreApplication::translate("MonitorTexts", "Журнал показаний");
}
inline const QString kLogFilter = QStringLiteral("CSV (*.csv)");
// %1 the file.
inline QString logReplace()
{
    return QCoreApplication::translate("MonitorTexts", "Файл %1 уже существует. Заменить его?");
}
// %1 the file.
inline QString logWriting()
{
    return QCoreApplication::translate("MonitorTexts", "Запись показаний в %1");
}
inline QString trendButton()
{
    return QCoreApplication::translate("MonitorTexts", "Тренд");
}
inline QString trendTitle()
{
    return QCoreApplication::translate("MonitorTexts", "Тренд показаний");
}
// %1 the parameter number.
inline QString trendParameter()
{
    return QCoreApplication::translate("MonitorTexts", "Пар.%1");
}
// %1 minutes before the latest reading.
inline QString trendMinutesAgo()
{
    return QCoreApplication::translate("MonitorTexts", "−%1 мин");
}
} // namespace MonitorTexts
