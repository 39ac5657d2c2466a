#pragma once

#include "linetrace.h"

#include <QString>

#include <optional>

// What one transaction means in the device's terms, for a person reading the line. A field the
// command does not carry, or a reply that cannot be trusted, stays empty.
struct FrameFields
{
    QString address;   // the device the request went to
    QString parameter; // 1..3, for the commands about one measured parameter
    QString value;     // what a good reply reads
    // The same as numbers, for who shows them further: the parameter, a reading, a description's
    // decimal-point code.
    std::optional<int> parameterNumber;
    std::optional<double> reading;
    std::optional<int> decimalCode;
};

FrameFields decodeFields(const TraceRecord &record);
