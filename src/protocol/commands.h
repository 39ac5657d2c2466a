#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The device's command set. The ordinals index the command table and are what the reply
// interpreter tests, so the order is fixed.
enum class TListComand : uint8_t {
    SetPar,
    GetPar,
    SetMode,
    GetMode,
    GetVal,
    SetBright,
    GetBright,
    SetAdr,
    GetAdr,
    SetInfo,
    GetInfo,
    SetUst1,
    GetUst1,
    SetUst2,
    GetUst2,
    GetYear,
    SetYear,
    SetNumberOfProduce,
    GetNumberOfProduce,
    SetYearMB,
    GetTypeProt,
    SetTypeProt,
    SetSpeed,
    GetSpeed,
    SetSpeed2,
};

inline constexpr int kCommandCount = 25;

// One row of the command table: the code and the whole native request and reply frame lengths
// (two address bytes, code, data, two CRC bytes).
struct CommandRow
{
    uint8_t code;
    uint8_t lengthOut;
    uint8_t lengthIn;
};

extern const std::array<CommandRow, kCommandCount> kCommandTable;

const CommandRow &commandRow(TListComand command);

// The command a native frame's code names: code 0x00 belongs to SetAdr, the two commands without a
// table row have none.
std::optional<TListComand> commandOfCode(uint8_t code);

// Codes below 0x40 are writes answered by the 6-byte acknowledgement.
inline bool isWriteCode(uint8_t code)
{
    return code < 0x40;
}
