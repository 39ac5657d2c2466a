#pragma once

#include "listenevents.h"

#include <QCoreApplication>
#include <QString>

// What the listener tells the operator besides the exchanges it heard.
namespace ListenTexts {
inline QString notice(ListenNotice notice)
{
    switch (notice) {
    case ListenNotice::BothProtocols:
        return QCoreApplication::translate("ListenTexts",
                                           "На линии оба протокола: Korsalin и ModBus RTU");
    case ListenNotice::Unreadable:
        return QCoreApplication::translate(
            "ListenTexts", "Кадры не распознаются: другая скорость линии или другой протокол?");
    }
    return {};
}
// %1 the bytes in hex.
inline QString strayFrame()
{
    return QCoreApplication::translate("ListenTexts", "Кадр без запроса: %1");
}
// %1 the bytes in hex.
inline QString noise()
{
    return QCoreApplication::translate("ListenTexts", "Байты вне кадров: %1");
}
inline QString stray(const StrayBytes &bytes)
{
    return (bytes.frame ? strayFrame() : noise()).arg(QString::fromLatin1(bytes.bytes.toHex(' ')));
}
} // namespace ListenTexts
