#include "recordingviews.h"

namespace {

// The factory number shows as two digits of the year and four of the serial number.
constexpr int kYearDigits = 2;

} // namespace

void RecordingViews::ShowError(const QString &text)
{
    lastError = text;
    ++errorCount;
    if (onError)
        onError(text);
}

void RecordingViews::ShowReading(int param, uint8_t, double value)
{
    if (onReading)
        onReading(param, value);
}

void RecordingViews::showUnit(int param, const QString &unit)
{
    if (onUnit)
        onUnit(param, unit);
}

void RecordingViews::showParameterDescription(float scale, int unitCode, int decimalCode)
{
    values.parameter = ParameterSetting{scale, unitCode, decimalCode};
}

void RecordingViews::showFactoryNumber(const QString &number, const QString &year,
                                       const QString &parameterCount)
{
    values.serial = number.mid(kYearDigits).toInt();
    values.year = year.toInt();
    values.parameterCount = parameterCount.toInt();
}

void RecordingViews::showSetpoint(int which, const QString &percent)
{
    if (which == 1 || which == 2)
        values.setpoints[which - 1] = percent.toInt();
}
