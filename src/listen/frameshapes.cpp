/*
 * Works out, from a frame's first bytes, each length it could have in every shape that the chosen
 * protocol allows. The Modbus reading uses the function at index 1 and, for frames of varying
 * size, a count byte. The native reading looks up the code at index 2 in the command table. Auto
 * returns both readings' entries together.
 */
#include "frameshapes.h"

#include "commands.h"
#include "frames.h"
#include "modbus.h"

namespace {

// The bytes before a frame's length can be told: address and function, or the native address
// and code.
constexpr int kHeadBytes = 3;

constexpr uint8_t kReadCoils = 0x01;
constexpr uint8_t kReadInputs = 0x04;
constexpr uint8_t kWriteCoil = 0x05;
constexpr uint8_t kWriteCoils = 0x0F;
constexpr uint8_t kExceptionBit = 0x80;

constexpr int kFixedRequest = 8;    // address, function, two words, CRC
constexpr int kWriteReply = 8;      // the request's address and count echoed
constexpr int kDeviceFunctions = 7; // the replies of 0x76 and 0x77
constexpr int kReadReplyFrame = 5;  // address, function, byte count, CRC
constexpr int kWriteMultipleCountAt = 6;
constexpr int kWriteMultipleFrame = 9; // before its data

bool isRead(uint8_t function)
{
    return function >= kReadCoils && function <= kReadInputs;
}

bool isWriteOne(uint8_t function)
{
    return function == kWriteCoil || function == kModbusWriteSingle;
}

bool isWriteMany(uint8_t function)
{
    return function == kWriteCoils || function == kModbusWriteMultiple;
}

bool isDeviceFunction(uint8_t function)
{
    return function == kModbusReadIdentity || function == kModbusSwitchProtocol;
}

bool isKnownFunction(uint8_t function)
{
    return isRead(function) || isWriteOne(function) || isWriteMany(function) ||
           isDeviceFunction(function);
}

// The length comes from a count byte once that byte has arrived, and is 0 until then.
int lengthAt(const uint8_t *bytes, int available, int countAt, int frameWithoutData)
{
    return available > countAt ? frameWithoutData + bytes[countAt] : 0;
}

void addModbus(const uint8_t *bytes, int available, std::vector<ShapeLength> &lengths)
{
    const uint8_t function = bytes[1];
    // An exception of a known function has a single fixed length and no other reading; with an
    // unknown function, the set high bit is tried by the checks below.
    if ((function & kExceptionBit) && isKnownFunction(function & ~kExceptionBit)) {
        lengths.push_back({kModbusException, kModbusExceptionLength});
        return;
    }
    if (isRead(function)) {
        lengths.push_back({kModbusRequest, kFixedRequest});
        // Index 2 has always arrived here, because frameLengths needs three bytes. For example, a
        // byte count of 4 gives 5 + 4 = 9.
        lengths.push_back({kModbusReply, lengthAt(bytes, available, 2, kReadReplyFrame)});
    } else if (isWriteOne(function)) {
        lengths.push_back({kModbusRequest, kFixedRequest});
        lengths.push_back({kModbusReply, kWriteReply});
    } else if (isWriteMany(function)) {
        // The count sits at index 6, so the length stays 0 until seven bytes have arrived; a count
        // of 4 gives 9 + 4 = 13.
        lengths.push_back({kModbusRequest,
                           lengthAt(bytes, available, kWriteMultipleCountAt, kWriteMultipleFrame)});
        lengths.push_back({kModbusReply, kWriteReply});
    } else if (isDeviceFunction(function)) {
        lengths.push_back({kModbusRequest, kFixedRequest});
        lengths.push_back({kModbusReply, kDeviceFunctions});
    }
}

void addNative(const uint8_t *bytes, std::vector<ShapeLength> &lengths)
{
    // An unknown code adds no native entries, so a Native listener may get none at all.
    const auto command = commandOfCode(bytes[2]);
    if (!command)
        return;
    const CommandRow &row = commandRow(*command);
    lengths.push_back({kNativeRequest, row.lengthOut});
    lengths.push_back({kNativeReply, row.lengthIn});
}

} // namespace

std::vector<ShapeLength> frameLengths(const uint8_t *bytes, int available, ListenProtocol protocol)
{
    if (available < kHeadBytes)
        return {{kNativeRequest, 0}};
    std::vector<ShapeLength> lengths;
    if (protocol != ListenProtocol::Native)
        addModbus(bytes, available, lengths);
    if (protocol != ListenProtocol::Modbus)
        addNative(bytes, lengths);
    return lengths;
}
