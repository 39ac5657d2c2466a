#include "commands.h"

const std::array<CommandRow, kCommandCount> kCommandTable = {{
    {0x01, 12, 6}, // SetPar
    {0x41, 6, 12}, // GetPar
    {0x21, 6, 6},  // SetMode
    {0x61, 5, 6},  // GetMode
    {0x40, 6, 10}, // GetVal
    {0x03, 6, 6},  // SetBright
    {0x43, 5, 6},  // GetBright
    {0x00, 7, 6},  // SetAdr
    {0x4A, 5, 5},  // GetAdr
    {0x05, 69, 6}, // SetInfo
    {0x45, 5, 69}, // GetInfo
    {0x06, 6, 6},  // SetUst1
    {0x46, 5, 6},  // GetUst1
    {0x07, 6, 6},  // SetUst2
    {0x47, 5, 6},  // GetUst2
    {0x44, 5, 9},  // GetYear
    {0x0F, 8, 6},  // SetYear
    {0x31, 7, 6},  // SetNumberOfProduce
    {0x00, 0, 0},  // GetNumberOfProduce: never sent
    {0x32, 7, 6},  // SetYearMB
    {0xFF, 8, 7},  // GetTypeProt
    {0xFE, 7, 6},  // SetTypeProt
    {0x02, 6, 6},  // SetSpeed
    {0x00, 0, 0},  // GetSpeed: never sent
    {0x04, 6, 6},  // SetSpeed2
}};

const CommandRow &commandRow(TListComand command)
{
    return kCommandTable[static_cast<std::size_t>(command)];
}

std::optional<TListComand> commandOfCode(uint8_t code)
{
    for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
        if (kCommandTable[i].lengthOut > 0 && kCommandTable[i].code == code)
            return static_cast<TListComand>(i);
    }
    return std::nullopt;
}
