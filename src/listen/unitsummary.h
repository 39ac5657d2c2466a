#pragma once

#include "listenevents.h"

#include <QString>

#include <array>
#include <map>
#include <optional>

// What was heard of each unit on the line: its exchanges counted, and the last value of each
// thing it was asked for (a reading, a setpoint, the brightness), as the master on the line sees
// them.
class UnitSummary
{
public:
    struct Unit
    {
        static constexpr int kParameters = 3;

        int requests = 0;
        int replies = 0; // good ones
        int failures = 0;
        // By what was asked ("GetVal 1", "GetBright"): the last value read.
        std::map<QString, QString> lastValues;
        // The last reading of each parameter 1..3 and its decimal-point code, when heard.
        std::array<std::optional<double>, kParameters> readings;
        std::array<int, kParameters> decimalCodes{};
    };
    struct Key
    {
        bool modbus = false;
        int address = 0;

        auto operator<=>(const Key &) const = default;
    };

    void take(const HeardExchange &heard);
    void clear() { m_units.clear(); }
    const std::map<Key, Unit> &units() const { return m_units; }

private:
    std::map<Key, Unit> m_units;
};
