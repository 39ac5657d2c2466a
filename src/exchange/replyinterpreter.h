#pragma once

#include "exchangedata.h"
#include "exchangeview.h"

class ExchangeSteps;

// Judges each complete reply: checks it, shows what it carries, and carries multi-step operations
// forward (readings setup and polling, the Modbus factory-number write, discovery, protocol
// switch).
class ReplyInterpreter : public ReplyHandler
{
public:
    ReplyInterpreter(ExchangeData &data, ExchangeSteps &steps, const ExchangeViews &views)
        : m_data(data)
        , m_steps(steps)
        , m_views(views)
    {}

    void Update() override;

    // The scale as the parameters page shows it: 3 - d decimals, at most 8 significant digits.
    static QString formatScale(double value, uint8_t decimalCode);

private:
    uint8_t dataByte(int k) const { return m_data.replyBuffer[3 + k]; }
    uint16_t frameAddress() const;

    // Decodes what the reply carries into the exchange's reply values and shows it.
    void showValues();
    void showFactoryNumber();
    void writeYearAfterNumber();
    void showPolledReading();
    // Returns true when the reply ended with the first reading request of the cycle.
    bool continueReadingsSetup();
    void takeDiscoveryResult();
    void takeProtocolSwitch();
    void reportDeviceStatus();
    void appendToMemo(int length);
    void showBoth(const QString &text);

    ExchangeData &m_data;
    ExchangeSteps &m_steps;
    ExchangeViews m_views;
};
