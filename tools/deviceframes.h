#pragma once

#include "crc.h"

#include <QByteArray>

#include <cstdint>

// Small helpers over frames held in QByteArray.

inline uint8_t byteAt(const QByteArray &bytes, qsizetype index)
{
    return static_cast<uint8_t>(bytes.at(index));
}

// The body followed by its CRC, first-sent byte first.
inline QByteArray sealed(QByteArray body)
{
    const auto count = static_cast<uint16_t>(body.size());
    body.resize(body.size() + 2);
    appendCrc(reinterpret_cast<uint8_t *>(body.data()), count);
    return body;
}

// Whether the first `length` bytes form a frame whose CRC checks.
inline bool hasGoodCrc(const QByteArray &bytes, qsizetype length)
{
    return length >= 3 && length <= bytes.size() &&
           crc(reinterpret_cast<const uint8_t *>(bytes.constData()),
               static_cast<uint16_t>(length)) == 0;
}
