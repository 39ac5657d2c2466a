#include "requestcommand.h"

#include "frames.h"
#include "modbus.h"
#include "query.h"

#include <algorithm>
#include <map>

namespace {

// What names a Modbus request's command: the function and the request's words that are not
// values (a read's register and count, a single write's register, a multiple write's register and
// count); the device's own functions are named by the function alone.
QByteArray modbusKey(const uint8_t *request, int length)
{
    const uint8_t function = request[1];
    int keyLength = 6;
    if (function == kModbusWriteSingle)
        keyLength = 4;
    else if (function == kModbusReadIdentity || function == kModbusSwitchProtocol)
        keyLength = 2;
    return QByteArray(reinterpret_cast<const char *>(request) + 1, std::min(keyLength, length) - 1);
}

// Every Modbus request the command set maps to, by its key: each command built as it is sent,
// with every parameter number.
std::map<QByteArray, TListComand> modbusCommands()
{
    std::map<QByteArray, TListComand> commands;
    constexpr int kParameterNumbers = 256;
    for (int i = 0; i < kCommandCount; ++i) {
        const auto command = TListComand(i);
        if (!hasModbusMapping(command))
            continue;
        for (int parameter = 0; parameter < kParameterNumbers; ++parameter) {
            TQuery query;
            query.SetName(command);
            query.Push(uint8_t(parameter));
            RequestBuffer frame{};
            buildRequest(query, frame, kProtocolModbus);
            commands.emplace(modbusKey(frame.data(), query.LengthOut), command);
        }
    }
    return commands;
}

} // namespace

std::optional<TListComand> requestCommand(const QByteArray &request, bool modbus)
{
    constexpr int kHead = 3;
    if (request.size() < kHead)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uint8_t *>(request.constData());
    if (!modbus)
        return commandOfCode(bytes[2]);
    static const std::map<QByteArray, TListComand> commands = modbusCommands();
    const auto found = commands.find(modbusKey(bytes, int(request.size())));
    return found == commands.end() ? std::nullopt : std::optional(found->second);
}
