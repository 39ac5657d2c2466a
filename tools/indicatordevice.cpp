/*
 * Dispatches scanning and handling to the native or Modbus code according to the protocol held in
 * the state at that moment, supplies the default info text, and computes simulated readings as
 * sines of the injected clock.
 */
#include "indicatordevice.h"

#include "deviceframes.h"

#include <cmath>
#include <numbers>

QByteArray DeviceState::defaultInfo()
{
    return QByteArray("Pultimo-485 indicator simulator").leftJustified(kInfoSize, ' ');
}

IndicatorDevice::IndicatorDevice(Clock clock)
    : m_clock(std::move(clock))
{}

float IndicatorDevice::readingAt(int parameter, qint64 ms)
{
    struct Wave
    {
        double base;
        double amplitude;
        double periodMs;
        double phase;
    };
    static constexpr Wave kWaves[DeviceState::kMaxParameters] = {
        {220.0, 3.0, 20000.0, 0.5}, // mains voltage
        {-0.8, 2.5, 30000.0, 1.0},  // a current that changes direction
        {50.0, 0.08, 10000.0, 0.0}, // frequency
    };
    // Out-of-range parameters read as 0.
    if (parameter < 1 || parameter > DeviceState::kMaxParameters)
        return 0.0f;
    const Wave &wave = kWaves[parameter - 1];
    // Example: parameter 1 at ms 0 gives 220 + 3·sin(0.5) ≈ 221.44 and repeats every 20 s;
    // parameter 3 at ms 0 gives exactly 50.
    const double angle = 2.0 * std::numbers::pi * double(ms) / wave.periodMs + wave.phase;
    return static_cast<float>(wave.base + wave.amplitude * std::sin(angle));
}

IndicatorDevice::ScanResult IndicatorDevice::scan(const QByteArray &buffer) const
{
    return m_state.protocol == kProtocolModbus ? scanModbus(buffer) : scanNative(buffer);
}

IndicatorDevice::Outcome IndicatorDevice::handleFrame(const QByteArray &frame)
{
    return m_state.protocol == kProtocolModbus ? handleModbus(frame) : handleNative(frame);
}
