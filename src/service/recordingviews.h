#pragma once

#include "exchangeview.h"

#include <QString>

#include <functional>

// The views of a front end without a window: hands the units of a readings cycle on to whoever
// listens and keeps the latest error. What a reply carries comes with the transaction's result.
class RecordingViews : public PagelessViews
{
public:
    QString lastError;
    int interval = 300;

    std::function<void(int param, const QString &unit)> onUnit;

    void ShowStatus(const QString &) override {}
    void ShowError(const QString &text) override { lastError = text; }

    void ShowReading(int, uint8_t, double) override {}
    void ClearReading(int) override {}
    void showUnit(int param, const QString &unit) override;
    int pollingInterval() const override { return interval; }
};
