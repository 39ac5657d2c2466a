#pragma once

#include "exchangedata.h"
#include "exchangeengine.h"
#include "recordingviews.h"
#include "serialport.h"

#include <QString>

#include <functional>
#include <memory>

// Where and how to talk to a device.
struct LineSettings
{
    QString portName;
    int baud = 9600;
    uint8_t protocol = kProtocolModbus;
    uint16_t address = 1;
    int replyTimeoutMs = ExchangeEngine::kReplyTimeoutMs;
    // Of a failed transaction, where an operation tries again (profiles, commissioning).
    int tries = kDefaultTries;

    static constexpr int kDefaultTries = 3;

    bool operator==(const LineSettings &) const = default;
};

// One line (a serial port or a serial server) with an exchange of its own, reporting to recording
// views: what a front end without a window talks to the device through.
class LineSession
{
public:
    explicit LineSession(const LineSettings &settings);
    ~LineSession();

    // Raises PortError.
    void open();
    // Reopens the port at another speed; raises PortError.
    void setBaud(int baud);

    ExchangeEngine &engine() { return *m_engine; }
    const ExchangeData &data() const { return m_engine->data(); }
    RecordingViews &views() { return m_views; }
    SerialPort &port() { return m_port; }
    int tries() const { return m_tries; }

    // Where an operation tries again: once a transaction has ended, with the tries it took.
    std::function<void(TListComand command, int tries)> onTried;

private:
    SerialPort m_port;
    RecordingViews m_views;
    std::unique_ptr<ExchangeEngine> m_engine;
    int m_tries = LineSettings::kDefaultTries;
};
