#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kFrameBufferSize = 128;

// The request frame last sent and the reply last read (native layout once converted).
using RequestBuffer = std::array<uint8_t, kFrameBufferSize>;
using ReplyBuffer = std::array<uint8_t, kFrameBufferSize>;

// The device's information text: one byte per character, Windows-1251.
inline constexpr int kInfoTextLength = 64;

// ProtocolMode values.
inline constexpr uint8_t kProtocolNative = 0;
inline constexpr uint8_t kProtocolModbus = 1;

// The addresses a device may have.
inline constexpr uint16_t kFirstDeviceAddress = 1;
inline constexpr uint16_t kLastDeviceAddress = 65000;

// Address of the discovery request and of the protocol switch.
inline constexpr uint16_t kDiscoveryAddress = 30719;
inline constexpr uint16_t kSwitchAddress = 0;

// Modbus function codes used by the tool.
inline constexpr uint8_t kModbusReadHolding = 0x03;
inline constexpr uint8_t kModbusWriteSingle = 0x06;
inline constexpr uint8_t kModbusWriteMultiple = 0x10;
inline constexpr uint8_t kModbusSwitchProtocol = 0x76;
inline constexpr uint8_t kModbusReadIdentity = 0x77;
inline constexpr uint8_t kModbusBroadcastSlave = 0xFF;

// What a discovery reply in native layout says: the answering device's address and whether it
// speaks Modbus.
struct DiscoveryAnswer
{
    uint16_t address;
    bool modbus;
};

inline DiscoveryAnswer discoveryAnswer(const ReplyBuffer &reply)
{
    return {uint16_t(reply[0] | reply[1] << 8), reply[4] != 0};
}

// The two bytes of a 16-bit value as frames carry them.
inline uint8_t lowByte(int value)
{
    return uint8_t(value & 0xFF);
}

inline uint8_t highByte(int value)
{
    return uint8_t((value >> 8) & 0xFF);
}
