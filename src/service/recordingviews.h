#pragma once

#include "exchangeview.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

// A parameter's description as the device holds it.
struct ParameterSetting
{
    float scale = 0;
    int unitCode = 0;
    int decimalCode = 0;

    bool operator==(const ParameterSetting &) const = default;
};

// The views of a front end without a window: keeps the latest value of every setting the device
// reported and the texts the exchange showed, and hands readings and errors on to whoever listens.
class RecordingViews : public AllViews
{
public:
    struct Values
    {
        std::optional<int> address;
        std::optional<int> brightness;
        std::optional<ParameterSetting> parameter; // of the latest parameter read
        std::optional<QString> info;
        std::optional<int> serial;
        std::optional<int> year; // four digits
        std::optional<int> parameterCount;
        std::array<std::optional<int>, 2> setpoints;
        std::optional<int> foundAddress;
    };

    Values values;
    QString lastStatus;
    QString lastError;
    int errorCount = 0;
    // The text the Modbus factory-number write takes the year from.
    QString factoryNumber;
    int interval = 300;

    std::function<void(const QString &)> onError;
    std::function<void(int param, double value)> onReading;
    std::function<void(int param, const QString &unit)> onUnit;

    void ShowStatus(const QString &text) override { lastStatus = text; }
    void ShowError(const QString &text) override;

    void ShowReading(int param, uint8_t decimalCode, double value) override;
    void ClearReading(int) override {}
    void showUnit(int param, const QString &unit) override;
    int pollingInterval() const override { return interval; }

    void showAddress(const QString &address) override { values.address = address.toInt(); }
    void showBrightness(int position) override { values.brightness = position; }
    void showParameter(int, const QString &) override {}
    void showParameterDescription(float scale, int unitCode, int decimalCode) override;
    void showInfo(const QString &text) override { values.info = text; }
    void showFactoryNumber(const QString &number, const QString &year,
                           const QString &parameterCount) override;
    void showSetpoint(int which, const QString &percent) override;
    void showAnalogLevel(int) override {}
    QString factoryNumberText() const override { return factoryNumber; }
    void appendMemo(const QStringList &) override {}

    void UpdateTitle() override {}
    void showFoundAddress(const QString &address) override
    {
        values.foundAddress = address.toInt();
    }
    void enableProtocolSwitch(bool) override {}
};
