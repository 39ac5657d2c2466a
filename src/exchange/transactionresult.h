#pragma once

#include "commands.h"
#include "frames.h"
#include "linetrace.h"

#include <QString>

#include <optional>

// A parameter's description as the device holds it.
struct ParameterSetting
{
    float scale = 0;
    int unitCode = 0;
    int decimalCode = 0;

    bool operator==(const ParameterSetting &) const = default;
};

// The factory number as the device reports it.
struct FactoryIdentity
{
    int serial = 0;
    int year = 0; // four digits
    int parameterCount = 0;
};

// A reading of the readings cycle.
struct Reading
{
    int param = 0; // 1..3
    double value = 0;
};

// What a good reply carried, decoded: each reply fills what its command asks for.
struct ReplyValues
{
    std::optional<int> address;
    std::optional<int> brightness; // 0..2
    std::optional<ParameterSetting> parameter;
    std::optional<QString> info;
    std::optional<FactoryIdentity> identity;
    std::optional<int> setpoint; // percent, of the setpoint the command concerns
    std::optional<int> analogLevel;
    std::optional<DiscoveryAnswer> found; // who answered the discovery frame
    std::optional<Reading> reading;
};

// One completed transaction, as the service library and the front ends build on it; the views
// show the same to the operator.
struct TransactionResult
{
    TListComand command = TListComand::GetBright;
    LineOutcome outcome = LineOutcome::NoReply;
    uint8_t exceptionCode = 0;
    uint16_t foreignAddress = 0; // where a foreign reply came from
    // The device's refusal (a Modbus exception it is known for, a status byte) or any other
    // failure, in the operator's words as the error box showed it; empty when none was shown.
    QString failure;
    ReplyValues values;
    // A further request of the same operation is on the line (the year after the number, the
    // Modbus try of a discovery): the operation has not ended with this transaction.
    bool continued = false;
};

// What went wrong on the line, in the operator's words; empty for a good reply.
QString lineFailureText(const TransactionResult &result);
