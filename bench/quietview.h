#pragma once

#include "exchangeview.h"

#include <functional>

// The window as the benchmarks need it: shows nothing, polls never, and reports each error box
// (a time-out, a failed write) so a run can count it and go on.
class QuietView : public StatusView, public ReadingsView
{
public:
    void ShowStatus(const QString &) override {}
    void ShowError(const QString &) override
    {
        if (onError)
            onError();
    }
    void ShowReading(int, uint8_t, double) override {}
    void ClearReading(int) override {}
    void showUnit(int, const QString &) override {}
    int pollingInterval() const override { return 0; }

    std::function<void()> onError;
};
