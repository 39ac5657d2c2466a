#include "recordingviews.h"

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
