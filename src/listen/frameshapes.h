#pragma once

#include <cstdint>
#include <vector>

// Which protocols a listener reads on the line.
enum class ListenProtocol : uint8_t { Auto, Native, Modbus };

// The ways a frame on the line can be read; a frame may read in several (a native request and
// reply of one command often have the same length).
enum FrameShape : uint8_t {
    kNativeRequest = 1,
    kNativeReply = 2,
    kModbusRequest = 4,
    kModbusReply = 8,
    kModbusException = 16,
};
using FrameShapes = uint8_t;

inline constexpr FrameShapes kNativeShapes = kNativeRequest | kNativeReply;
inline constexpr FrameShapes kModbusShapes = kModbusRequest | kModbusReply | kModbusException;
inline constexpr FrameShapes kRequestShapes = kNativeRequest | kModbusRequest;
inline constexpr FrameShapes kReplyShapes = kNativeReply | kModbusReply | kModbusException;
inline constexpr FrameShapes kAllShapes = kNativeShapes | kModbusShapes;

// A length a frame beginning with some bytes would have in one shape; 0 while more bytes are
// needed to tell it.
struct ShapeLength
{
    FrameShape shape;
    int length;
};

// Every frame of at most this many bytes: a Modbus request with 255 data bytes.
inline constexpr int kLongestFrame = 9 + 255;

// The lengths that what each protocol says of a frame's first bytes allows for a frame beginning
// at `bytes` (`available` of them received). Too few bytes to tell anything give one entry of
// length 0.
std::vector<ShapeLength> frameLengths(const uint8_t *bytes, int available, ListenProtocol protocol);
