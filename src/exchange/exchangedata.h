#pragma once

#include "frames.h"
#include "query.h"
#include "transactionresult.h"

#include <array>
#include <atomic>
#include <cstdint>

// The multi-step operation the exchange is in; the codes are fixed.
enum class ExchangeState : uint8_t {
    Idle = 0,
    LoadingDescriptions = 10,
    Polling = 11,
    DiscoverNative = 17,
    DiscoverModbus = 18,
    NumberThenYear = 30,
};

// What the readings setup learned of one parameter.
struct ParamFormatRecord
{
    uint8_t DecimalCode = 0;
    uint8_t UnitCode = 0;
};

inline constexpr int kParameterCount = 3;

// The values of one exchange, held by its engine and changed only by the exchange (on the main
// thread); the window and the line tools read them. The worker reads the reply buffer it filled
// itself and gets the rest handed over with each wake-up.
struct ExchangeData
{
    TQuery CurrentQuery;
    RequestBuffer requestBuffer{};
    ReplyBuffer replyBuffer{};

    uint8_t ProtocolMode = kProtocolModbus;
    ExchangeState exchangeState = ExchangeState::Idle;
    uint8_t SavedProtocol = kProtocolModbus;
    // The year (two digits) a two-step factory-number write sends once the number is taken.
    int yearAfterNumber = 0;

    // What the reply being handled carried, decoded by the reply interpreter.
    ReplyValues replyValues;

    bool AwaitingReply = false;
    int RequestCount = 0;
    int NoReplyCount = 0;
    int CrcErrorCount = 0;

    // Set when the exchange is halted, cleared when a readings cycle starts: a reply still on its
    // way then neither arms the next poll nor continues the setup.
    bool readingsHalted = false;

    // Readings cycle: the parameter being set up or polled (0 = none) and the ticked ones.
    uint8_t CurrentParam = 0;
    std::array<bool, kParameterCount> ParamEnabled{};
    std::array<ParamFormatRecord, kParameterCount> ParamFormat{};

    bool isModbus() const { return ProtocolMode != kProtocolNative; }
    bool isDiscovering() const
    {
        return exchangeState == ExchangeState::DiscoverNative ||
               exchangeState == ExchangeState::DiscoverModbus;
    }
};

// Advances CurrentParam to the next enabled parameter. Returns true when the rotation went past
// parameter 3 and started again at the first enabled one (CurrentParam 0 when none is enabled).
bool NextParameter(ExchangeData &data);
