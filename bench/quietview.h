#pragma once

#include "exchangeview.h"

#include <functional>

// The window as the benchmarks need it: shows nothing, polls never, and reports each error box
// (a time-out, a failed write) so a run can count it and go on.
class QuietView : public ExchangeView
{
public:
    void ShowStatus(const QString &) override {}
    void ShowError(const QString &) override
    {
        if (onError)
            onError();
    }
    void ClearReading(int) override {}
    int pollingInterval() const override { return 0; }

    std::function<void()> onError;
};
