/*
 * Turns one recorded transaction into what a person reads on its line: the device address, the
 * parameter number for the three per-parameter commands, and the value of a good reply.
 * decodeFields reads the address and parameter from the request. decodeReply then converts a
 * Modbus reply into the native layout the same way the exchange does, so every command is decoded
 * from one layout. Bytes past a frame's end read as zero.
 */
#include "framefields.h"

#include "floatcodec.h"
#include "modbus.h"

#include <QLocale>

#include <algorithm>

namespace {

// Native parameter registers start here, eight to a parameter; readings take four registers.
constexpr int kFirstParameterRegister = 100;
constexpr int kParameterRegisters = 8;
constexpr int kReadingRegisters = 4;
constexpr int kSignificantDigits = 7; // what a single-precision reading holds
// Native reply data starts at index 3, as the reading and the one-byte values below also assume,
// so data byte 5 is index 8.
constexpr int kDecimalCodeAt = 3 + 5; // data byte 5 of a native GetPar reply

uint8_t byteAt(const QByteArray &frame, int index)
{
    return index < frame.size() ? uint8_t(frame[index]) : 0;
}

bool aboutOneParameter(TListComand command)
{
    return command == TListComand::GetVal || command == TListComand::GetPar ||
           command == TListComand::SetPar;
}

int modbusParameter(const TraceRecord &record)
{
    // The register comes from request bytes 2 and 3, high byte first; e.g. GetVal at register 8 is
    // parameter 8 / 4 + 1 = 3, and GetPar at register 116 is (116 - 100) / 8 + 1 = 3.
    const int reg = byteAt(record.request, 2) << 8 | byteAt(record.request, 3);
    if (record.command == TListComand::GetVal)
        return reg / kReadingRegisters + 1;
    return (reg - kFirstParameterRegister) / kParameterRegisters + 1;
}

// A good reply in the native layout, a Modbus one converted as the exchange converts it.
QByteArray nativeReply(const TraceRecord &record)
{
    if (!record.modbus)
        return record.reply;
    // The fixed buffers start zeroed: a shorter recorded frame leaves zeros after it, and a longer
    // one is cut to the buffer's size.
    RequestBuffer request{};
    ReplyBuffer reply{};
    std::copy_n(record.request.begin(), std::min<qsizetype>(record.request.size(), request.size()),
                request.begin());
    std::copy_n(record.reply.begin(), std::min<qsizetype>(record.reply.size(), reply.size()),
                reply.begin());
    uint8_t length = uint8_t(record.reply.size());
    convertModbusReply(record.command, request, reply, length);
    return QByteArray(reinterpret_cast<const char *>(reply.data()), length);
}

void decodeReply(const TraceRecord &record, FrameFields &fields)
{
    const QByteArray reply = nativeReply(record);
    // A reply cut short holds no whole value.
    if (reply.size() < commandRow(record.command).lengthIn)
        return;
    switch (record.command) {
    case TListComand::GetVal: {
        const auto *bytes = reinterpret_cast<const uint8_t *>(reply.constData()) + 3;
        fields.reading = double(decodeFloat(bytes));
        // C locale with seven significant digits: 23.5 gives "23.5", and 1234567.8 gives
        // "1234568".
        fields.value = QLocale::c().toString(*fields.reading, 'g', kSignificantDigits);
        break;
    }
    case TListComand::GetPar:
        fields.decimalCode = byteAt(reply, kDecimalCodeAt);
        break;
    case TListComand::GetBright:
    case TListComand::GetUst1:
    case TListComand::GetUst2:
        fields.value = QString::number(byteAt(reply, 3));
        break;
    case TListComand::GetAdr:
        // Little-endian: bytes 0x2C and 0x01 give 300.
        fields.value = QString::number(byteAt(reply, 0) | byteAt(reply, 1) << 8);
        break;
    default:
        break;
    }
}

} // namespace

FrameFields decodeFields(const TraceRecord &record)
{
    FrameFields fields;
    if (record.request.size() < 2)
        return fields;
    const int address = record.modbus ? byteAt(record.request, 0)
                                      : byteAt(record.request, 0) | byteAt(record.request, 1) << 8;
    fields.address = QString::number(address);
    if (aboutOneParameter(record.command)) {
        fields.parameterNumber =
            record.modbus ? modbusParameter(record) : byteAt(record.request, 3);
        fields.parameter = QString::number(*fields.parameterNumber);
    }
    if (record.outcome == LineOutcome::Good && !record.reply.isEmpty())
        decodeReply(record, fields);
    return fields;
}
