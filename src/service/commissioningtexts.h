/*
 * Holds every text the commissioning run shows, each as an inline function that calls
 * QCoreApplication::translate under the "CommissioningTexts" context at the moment it is asked
 * for, so a translation installed after start-up still takes effect. The plan, report and summary
 * texts carry numbered placeholders that callers fill with QString::arg in the order the comments
 * give. The outcome and column texts are plain labels without placeholders. No function keeps
 * state, so they can be called in any order and as often as needed.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// What the commissioning run says: plan faults, the summary page. Each text is looked up in the
// translation when it is asked for.
namespace CommissioningTexts {
// %1 the plan file, %2 the row, %3 the column, %4 why.
inline QString planFault()
{
    return QCoreApplication::translate("CommissioningTexts", "%1, строка %2, столбец %3: %4");
}
inline QString planNotAFile()
{
    // %1 the plan file, %2 the size limit in bytes; one text covers a missing path, a path that is
    // not a regular file and a file above the limit.
    return QCoreApplication::translate("CommissioningTexts",
                                       "%1: нет такого файла, или это не обычный файл до %2 байт");
}
inline QString planUnreadable()
{
    // %1 the plan file, %2 the system's reason the read failed.
    return QCoreApplication::translate("CommissioningTexts", "%1: не удалось прочитать план (%2)");
}
inline QString planHeader()
{
    // %1 the plan file; the four column names inside the text are those of the expected first line
    // and are spelt as the file spells them.
    return QCoreApplication::translate("CommissioningTexts",
                                       "%1: первая строка должна быть address,serial,year,profile");
}
inline QString planEmpty()
{
    // %1 the plan file.
    return QCoreApplication::translate("CommissioningTexts", "%1: в плане нет ни одного прибора");
}
inline QString columnCount()
{
    // A reason without file or row: %1 the number of fields the row held, against the four
    // expected.
    return QCoreApplication::translate("CommissioningTexts", "ожидается 4 столбца, получено %1");
}
// %1 lowest, %2 highest, %3 the text.
inline QString numberRange()
{
    return QCoreApplication::translate("CommissioningTexts",
                                       "ожидается целое число от %1 до %2, получено \"%3\"");
}
inline QString addressTaken()
{
    // %1 the address, %2 the earlier row that already gave it.
    return QCoreApplication::translate("CommissioningTexts", "адрес %1 уже задан в строке %2");
}
inline QString serialTaken()
{
    // %1 the factory number, %2 the earlier row that already gave it.
    return QCoreApplication::translate("CommissioningTexts",
                                       "заводской номер %1 уже задан в строке %2");
}
inline QString profileSpeeds()
{
    // %1 opens the text; the warning is for a profile that changes the line speed, after which the
    // unit would be lost.
    return QCoreApplication::translate("CommissioningTexts",
                                       "%1: профиль меняет скорость линии, прибор будет потерян");
}
// The report. %1 its file; %2 the system's reason, or the line.
inline QString reportNotOpened()
{
    return QCoreApplication::translate("CommissioningTexts", "%1: не удалось открыть отчёт (%2)");
}
inline QString reportNotWritten()
{
    return QCoreApplication::translate("CommissioningTexts", "%1: ошибка записи отчёта (%2)");
}
inline QString reportUnreadable()
{
    // %1 the report file.
    return QCoreApplication::translate("CommissioningTexts", "%1: не удалось прочитать отчёт");
}
inline QString reportForeign()
{
    // %1 the report file, which could be read but is not a commissioning report.
    return QCoreApplication::translate("CommissioningTexts",
                                       "%1: это не отчёт о вводе в эксплуатацию");
}
inline QString reportDamaged()
{
    // %1 the report file, %2 the row of the damaged record.
    return QCoreApplication::translate("CommissioningTexts", "%1, строка %2: испорченная запись");
}
inline QString summaryNotWritten()
{
    // %1 the summary file, %2 the system's reason.
    return QCoreApplication::translate("CommissioningTexts", "%1: ошибка записи сводки (%2)");
}
// The plan gives the factory number or the year, the unit did not tell the other.
inline QString identityUnknown()
{
    // Begins with the literal key "identity", spelt as the profile's keys are, and takes no
    // placeholder.
    return QCoreApplication::translate(
        "CommissioningTexts",
        "identity: прибор не сообщил заводской номер и год, а план задаёт их не полностью");
}
// What became of a unit, in the dialog and on the summary page.
inline QString resultOk()
{
    // One short label per outcome, five in all, none with a placeholder.
    return QCoreApplication::translate("CommissioningTexts", "введён");
}
inline QString resultDiffers()
{
    return QCoreApplication::translate("CommissioningTexts", "настройки не совпали");
}
inline QString resultNoAnswer()
{
    return QCoreApplication::translate("CommissioningTexts", "прибор не отвечает");
}
inline QString resultRefused()
{
    return QCoreApplication::translate("CommissioningTexts", "прибор отказал");
}
inline QString resultInterrupted()
{
    return QCoreApplication::translate("CommissioningTexts", "прервано");
}
// The summary page.
inline QString summaryTitle()
{
    return QCoreApplication::translate("CommissioningTexts", "Ввод в эксплуатацию");
}
inline QString summaryPlan()
{
    return QCoreApplication::translate("CommissioningTexts", "План");
}
inline QString summaryReport()
{
    return QCoreApplication::translate("CommissioningTexts", "Отчёт");
}
inline QString summaryDate()
{
    return QCoreApplication::translate("CommissioningTexts", "Дата");
}
// %1 units in the plan, %2 ok, %3 failed, %4 not done.
inline QString summaryCounts()
{
    return QCoreApplication::translate(
        "CommissioningTexts", "Приборов в плане: %1. Исправны: %2. С ошибкой: %3. Не введены: %4.");
}
// Column headings of the summary table; none takes a placeholder.
inline QString columnTime()
{
    return QCoreApplication::translate("CommissioningTexts", "Время");
}
inline QString columnRow()
{
    return QCoreApplication::translate("CommissioningTexts", "Строка");
}
inline QString columnFound()
{
    return QCoreApplication::translate("CommissioningTexts", "Найден");
}
inline QString columnAddress()
{
    return QCoreApplication::translate("CommissioningTexts", "Адрес");
}
inline QString columnSerial()
{
    return QCoreApplication::translate("CommissioningTexts", "Заводской номер");
}
inline QString columnYear()
{
    return QCoreApplication::translate("CommissioningTexts", "Год");
}
inline QString columnResult()
{
    return QCoreApplication::translate("CommissioningTexts", "Результат");
}
inline QString columnDifferences()
{
    return QCoreApplication::translate("CommissioningTexts", "Расхождения");
}
} // namespace CommissioningTexts
