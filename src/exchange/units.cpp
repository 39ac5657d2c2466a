/*
 * Keeps the unit names in code order, code n naming entry n - 1.
 */
#include "units.h"

const QStringList &unitNames()
{
    static const QStringList names = {
        "V",    "A",  "W", "var", "kV",  "kA", "kW",   "kvar", "MV", "MA", "MW",
        "Mvar", "Hz", "C", "mA",  "mkA", "GW", "Gvar", "mV",   "N",  "%",
    };
    return names;
}

QString unitName(int code)
{
    // Codes from 0 down and past the list give the empty text, which showValues takes as unknown.
    return code >= 1 && code <= unitNames().size() ? unitNames()[code - 1] : QString();
}
