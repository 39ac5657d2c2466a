#pragma once

#include "exchangedata.h"
#include "exchangeengine.h"
#include "recordingviews.h"
#include "serialport.h"

#include <QString>

#include <memory>

// Where and how to talk to a device.
struct LineSettings
{
    QString portName;
    int baud = 9600;
    uint8_t protocol = kProtocolModbus;
    uint16_t address = 1;

    bool operator==(const LineSettings &) const = default;
};

// One serial line with an exchange of its own, reporting to recording views: what a front end
// without a window talks to the device through.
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

private:
    SerialPort m_port;
    RecordingViews m_views;
    std::unique_ptr<ExchangeEngine> m_engine;
};
