#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The device's information text is one byte per character in Windows-1251.
QString decodeCp1251(const uint8_t *bytes, int count);
// Characters without a Windows-1251 form become '?'.
QByteArray encodeCp1251(const QString &text);
