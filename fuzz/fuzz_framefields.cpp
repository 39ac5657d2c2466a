// Feeds arbitrary transactions to the line monitor's decoding. Whatever the frames hold, nothing is
// read outside them and a value is shown only for a good reply. What is decoded must be what the
// frames say: the request the exchange builds for the decoded address and parameter decodes to
// them again, and a good reading built from the decoded value shows the same text.
//
// Input: byte 0 the command, byte 1 the protocol (bit 0) and the outcome, byte 2 where the request
// ends; the rest is the request and then the reply.

#include "crc.h"
#include "floatcodec.h"
#include "framefields.h"
#include "fuzzsupport.h"
#include "modbus.h"
#include "query.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr std::size_t kHeaderSize = 3;
constexpr int kOutcomes = 5;
constexpr int kParameters = 3;

TraceRecord decode(const uint8_t *input, std::size_t size)
{
    TraceRecord record;
    record.command = TListComand(input[0] % kCommandCount);
    record.modbus = input[1] & 1;
    record.outcome = LineOutcome((input[1] >> 1) % kOutcomes);
    const auto *frames = reinterpret_cast<const char *>(input + kHeaderSize);
    const auto framesSize = qsizetype(size - kHeaderSize);
    const qsizetype split = input[2] % (framesSize + 1);
    record.request = QByteArray(frames, split);
    record.reply = QByteArray(frames + split, framesSize - split);
    return record;
}

// Whether the exchange sends the command to the address of the query: over Modbus discovery and
// the protocol switch go to a slave of their own.
bool isSentToTheAddress(TListComand command, bool modbus)
{
    if (commandRow(command).lengthOut == 0)
        return false;
    return !modbus || (hasModbusMapping(command) && command != TListComand::GetTypeProt &&
                       command != TListComand::SetTypeProt);
}

// The request the exchange would send for the fields, in the record's protocol.
QByteArray builtRequest(const TraceRecord &record, uint16_t address, uint8_t parameter)
{
    TQuery query;
    query.SetName(record.command);
    query.Adr = address;
    for (int i = 5; i < commandRow(record.command).lengthOut; ++i)
        query.Push(i == 5 ? parameter : 0);
    RequestBuffer buffer{};
    buildRequest(query, buffer, record.modbus ? kProtocolModbus : kProtocolNative);
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), query.LengthOut);
}

void checkRequestRoundTrip(const TraceRecord &record, const FrameFields &fields)
{
    const int parameter = fields.parameter.isEmpty() ? 1 : fields.parameter.toInt();
    if (fields.address.isEmpty() || !isSentToTheAddress(record.command, record.modbus) ||
        parameter < 1 || parameter > kParameters)
        return;
    TraceRecord rebuilt = record;
    rebuilt.request = builtRequest(record, fields.address.toUShort(), uint8_t(parameter));
    const FrameFields again = decodeFields(rebuilt);
    require(again.address == fields.address, "the rebuilt request goes to another address");
    require(again.parameter == fields.parameter, "the rebuilt request names another parameter");
}

// A native reading of `value` from the record's device.
QByteArray readingReply(const TraceRecord &record, float value)
{
    QByteArray reply(commandRow(TListComand::GetVal).lengthIn, '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(reply.data());
    bytes[0] = uint8_t(record.request[0]);
    bytes[1] = uint8_t(record.request[1]);
    bytes[2] = commandRow(TListComand::GetVal).code;
    encodeFloat(value, bytes + 3);
    appendCrc(bytes, uint16_t(reply.size() - 2));
    return reply;
}

void checkReadingRoundTrip(const TraceRecord &record, const FrameFields &fields)
{
    bool isNumber = false;
    const float value = QLocale::c().toFloat(fields.value, &isNumber);
    if (record.command != TListComand::GetVal || record.modbus || !isNumber ||
        !std::isfinite(value))
        return;
    TraceRecord rebuilt = record;
    rebuilt.reply = readingReply(record, value);
    require(decodeFields(rebuilt).value == fields.value, "a reading shows another value read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const TraceRecord record = decode(input, size);
    const FrameFields fields = decodeFields(record);
    require(fields.address.isEmpty() == (record.request.size() < 2),
            "an address is shown exactly when the request holds one");
    require(fields.value.isEmpty() || record.outcome == LineOutcome::Good,
            "a value is shown only for a good reply");
    checkRequestRoundTrip(record, fields);
    checkReadingRoundTrip(record, fields);
    return 0;
}
