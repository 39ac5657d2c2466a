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

QString replyValue(const TraceRecord &record)
{
    const QByteArray reply = nativeReply(record);
    // A reply cut short holds no whole value.
    if (reply.size() < commandRow(record.command).lengthIn)
        return {};
    switch (record.command) {
    case TListComand::GetVal: {
        const auto *bytes = reinterpret_cast<const uint8_t *>(reply.constData()) + 3;
        return QLocale::c().toString(double(decodeFloat(bytes)), 'g', kSignificantDigits);
    }
    case TListComand::GetBright:
    case TListComand::GetUst1:
    case TListComand::GetUst2:
        return QString::number(byteAt(reply, 3));
    case TListComand::GetAdr:
        return QString::number(byteAt(reply, 0) | byteAt(reply, 1) << 8);
    default:
        return {};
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
    if (aboutOneParameter(record.command))
        fields.parameter =
            QString::number(record.modbus ? modbusParameter(record) : byteAt(record.request, 3));
    if (record.outcome == LineOutcome::Good && !record.reply.isEmpty())
        fields.value = replyValue(record);
    return fields;
}
