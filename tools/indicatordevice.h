#pragma once

#include "frames.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct ParameterDescription
{
    float scale = 1.0f;
    uint8_t unitCode = 1;    // 1 "V" … 21 "%"
    uint8_t decimalCode = 0; // digits before the point minus 1
};

// Everything the device's commands read and write.
struct DeviceState
{
    static constexpr int kInfoSize = kInfoTextLength;
    static constexpr int kMaxParameters = 3;

    uint16_t address = 1;
    uint8_t protocol = kProtocolNative;
    uint8_t brightness = 1; // 0..2
    int8_t setpoint1 = 90;  // percent of the scale
    int8_t setpoint2 = -10;
    QByteArray info = defaultInfo(); // always kInfoSize bytes, Windows-1251
    uint8_t year = 24;               // two digits
    uint16_t serialNumber = 1234;
    bool factoryNumberLocked = false;
    // Over Modbus, every request to the device's own slave is refused with this exception code
    // (discovery and the protocol switch are still answered); 0: requests are served.
    uint8_t refusalCode = 0;
    uint8_t parameterCount = kMaxParameters; // 1..3
    std::array<ParameterDescription, kMaxParameters> parameters{{
        {220.0f, 1, 2}, // V, ddd.d
        {5.0f, 2, 0},   // A, d.ddd
        {50.0f, 13, 1}, // Hz, dd.dd
    }};
    uint8_t speedCode1 = 4; // 1..8
    uint8_t speedCode2 = 4;
    uint8_t analogOutput = 0; // 0 or 1

    static QByteArray defaultInfo();
    bool hasParameter(int number) const { return number >= 1 && number <= parameterCount; }
};

// One simulated indicator: recognises request frames in the protocol it currently speaks and
// answers them. Pure logic with no I/O and no locking; the caller serialises access.
class IndicatorDevice
{
public:
    // Milliseconds; the readings are a function of it.
    using Clock = std::function<qint64()>;

    enum class Scan {
        NeedMore,  // the bytes so far may still become a frame
        Frame,     // the buffer starts with a complete frame with a good CRC
        NotAFrame, // nothing to do until the line goes idle
    };
    struct ScanResult
    {
        Scan kind = Scan::NeedMore;
        int length = 0; // of the frame, for Scan::Frame
    };

    struct Outcome
    {
        QByteArray reply = {};                     // empty: no answer
        std::optional<uint8_t> protocolAfter = {}; // switch once the reply has gone out
    };

    explicit IndicatorDevice(Clock clock);

    DeviceState &state() { return m_state; }
    const DeviceState &state() const { return m_state; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    ScanResult scan(const QByteArray &buffer) const;
    // A frame that scan() reported complete.
    Outcome handleFrame(const QByteArray &frame);
    // Bytes that never made a frame by length, once the line has gone idle: a Modbus request of a
    // function the device does not know still gets its exception reply.
    Outcome handleIdle(const QByteArray &bytes);

    // The reading of parameter 1..3 at a moment: a slow sine around a base, per parameter.
    static float readingAt(int parameter, qint64 ms);

private:
    ScanResult scanNative(const QByteArray &buffer) const;
    ScanResult scanModbus(const QByteArray &buffer) const;
    Outcome handleNative(const QByteArray &frame);
    Outcome handleModbus(const QByteArray &frame);
    float reading(int parameter) const { return readingAt(parameter, m_clock()); }

    DeviceState m_state;
    Clock m_clock;
};
