/*
 * Passes each unit of a readings cycle to onUnit, but only when a listener is set.
 */
#include "recordingviews.h"

void RecordingViews::showUnit(int param, const QString &unit)
{
    if (onUnit)
        onUnit(param, unit);
}
