/*
 * Tallies each unit, keyed by protocol and address, from the exchanges heard. For good replies to
 * known commands it also keeps the last reading and decimal code of parameters 1..3, and the last
 * value of each thing asked.
 */
#include "unitsummary.h"

#include "framefields.h"
#include "heardrow.h"

void UnitSummary::take(const HeardExchange &heard)
{
    const TraceRecord &record = heard.record;
    Unit &unit = m_units[{record.modbus, heardAddress(heard)}];
    ++unit.requests;
    if (record.failed()) {
        ++unit.failures;
        return;
    }
    ++unit.replies;
    if (!heard.known)
        return;
    const FrameFields decoded = decodeFields(record);
    // With no parameter decoded this is 0, which falls outside 1..3 and so stores nothing.
    const int parameter = decoded.parameterNumber.value_or(0);
    const bool oneOfThree = parameter >= 1 && parameter <= Unit::kParameters;
    if (decoded.reading && oneOfThree)
        unit.readings[std::size_t(parameter - 1)] = decoded.reading;
    if (decoded.decimalCode && oneOfThree)
        unit.decimalCodes[std::size_t(parameter - 1)] = *decoded.decimalCode;
    if (!decoded.value.isEmpty())
        unit.lastValues[heardRow(heard, {}).asked] = decoded.value;
}
