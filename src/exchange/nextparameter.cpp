#include "exchangedata.h"

namespace {

constexpr uint8_t kPastLast = kParameterCount + 1;

// Moves CurrentParam forward to the next enabled parameter, or to kPastLast.
void advance(ExchangeData &data)
{
    do {
        ++data.CurrentParam;
    } while (data.CurrentParam != kPastLast && !data.ParamEnabled[data.CurrentParam - 1]);
}

} // namespace

bool NextParameter(ExchangeData &data)
{
    advance(data);
    if (data.CurrentParam != kPastLast)
        return false;
    data.CurrentParam = 0;
    advance(data);
    // With nothing enabled the rotation has nowhere to stop.
    if (data.CurrentParam == kPastLast)
        data.CurrentParam = 0;
    return true;
}
