#pragma once

#include "commands.h"
#include "crc.h"
#include "frames.h"
#include "query.h"

#include <QByteArray>
#include <QMetaType>

#include <algorithm>

Q_DECLARE_METATYPE(TListComand)

// Frames in the tests are written as hex strings and compared as hex, so a failure shows bytes.
namespace framehex {

inline QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The frame written in hex, followed by its CRC, first-sent byte first.
inline QByteArray withCrc(const QByteArray &hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    const uint16_t value =
        crc(reinterpret_cast<const uint8_t *>(frame.constData()), uint16_t(frame.size()));
    frame.append(char(value >> 8));
    frame.append(char(value & 0xFF));
    return frame;
}

// The first `count` bytes of a request or reply buffer.
inline QByteArray head(const RequestBuffer &buffer, int count)
{
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), count);
}

// Overwrites the start of the buffer with `frame`; the rest keeps its contents.
inline void fill(RequestBuffer &buffer, const QByteArray &frame)
{
    std::copy(frame.begin(), frame.end(), buffer.begin());
}

// A record as the senders fill it: SetName, then one Push per byte.
inline TQuery makeQuery(TListComand command, uint16_t adr, const QByteArray &pushed)
{
    TQuery query;
    query.Adr = adr;
    query.SetName(command);
    for (char byte : pushed)
        query.Push(uint8_t(byte));
    return query;
}

} // namespace framehex
