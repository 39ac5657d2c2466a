#pragma once

#include "indicatordevice.h"

#include <QString>

#include <optional>

// One indicator on the simulated line.
struct LineDevice
{
    DeviceState state;
    // The speed it listens at, in bit/s: bytes sent while the program's side of the line is set to
    // another speed are noise to it. It also replies no faster. 0: any speed, replies at once.
    int baud = 0;
    // A slow unit: how long it takes before it starts a reply, beyond the line's delay.
    int answerDelayMs = 0;
    // A unit that answers in the name of another: its replies carry this address (the slave over
    // Modbus) in place of its own; 0: its own.
    uint16_t answerAs = 0;

    // "ks:5", "mb:12@19200": protocol ks or mb, address 1..65000, optional speed; the rest of the
    // state from `base`. Nothing when malformed.
    static std::optional<LineDevice> fromSpec(const QString &spec, const DeviceState &base = {});
};
