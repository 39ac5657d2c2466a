#pragma once

#include <QtGlobal>

#include <chrono>

// How much the update check takes from the network at most, and for how long. A site that sends
// too much, or sends too slowly, is given up on rather than followed for ever.
struct UpdateLimits
{
    qint64 pageBytes = 1024 * 1024;
    qint64 signatureBytes = 4 * 1024;
    qint64 installerBytes = 256 * 1024 * 1024;
    // The whole transfer of the page or the signature.
    std::chrono::milliseconds pageTime{30000};
    // The installer's transfer may take pageTime plus its size at this rate.
    qint64 installerBytesPerSecond = 32 * 1024;

    std::chrono::milliseconds installerTime(qint64 size) const
    {
        return pageTime + std::chrono::milliseconds(size * 1000 / installerBytesPerSecond);
    }
};
