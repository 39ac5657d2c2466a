#pragma once

#include "linetrace.h"

#include <QByteArray>

#include <variant>

// One request heard on the line with its reply or its absence, as the line trace records the
// tool's own transactions: sentUs when the request began, the round trip from its end to the end
// of its reply. A spoiled reply is a checksum error holding the bytes heard in its place.
struct HeardExchange
{
    TraceRecord record;
    // Whether the request is one of the device's commands (record.command); a master may also
    // use functions and registers this tool does not.
    bool known = true;
};

// Bytes that answer no request heard: a frame (a reply whose request was not heard, another
// unit's late answer) or bytes that form no frame.
struct StrayBytes
{
    QByteArray bytes;
    qint64 atUs = 0;
    bool frame = false;
};

// What the listener tells of the line as a whole, once each until it changes.
enum class ListenNotice : uint8_t {
    BothProtocols, // native and Modbus exchanges on the same line
    Unreadable,    // bytes that make no frame of either protocol: another speed or protocol
};

using ListenEvent = std::variant<HeardExchange, StrayBytes, ListenNotice>;
