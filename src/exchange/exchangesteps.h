#pragma once

#include "exchangedata.h"
#include "replypass.h"

#include <QString>

#include <functional>
#include <utility>

class ReadingsView;
class ReplyHandler;
class StatusView;

// The steps that follow a reply or its absence, run on the main thread: the Modbus conversion and
// exception handling, the reply interpreter, the repeats of the readings cycle, the error box and
// the discovery fallback.
class ExchangeSteps : public PassSteps
{
public:
    // `armRepeatTimer` arms the polling pause with the operator's interval.
    ExchangeSteps(ExchangeData &data, StatusView &status, ReadingsView &readings,
                  std::function<void()> armRepeatTimer)
        : m_data(data)
        , m_status(status)
        , m_readings(readings)
        , m_armRepeatTimer(std::move(armRepeatTimer))
    {}

    void setReplyHandler(ReplyHandler *handler) { m_replyHandler = handler; }

    void decmb() override;
    void Update() override;
    void MBer() override;
    void noReply() override;
    void shortReply() override;
    // Reported as a checksum error is: counted while polling, else in the status line and a box.
    void badReply() override;
    // Refused with the address it came from: while polling counted as a missed reply, else in the
    // status line and a box. No checksum error: the line carried it intact.
    void foreignReply() override;

    void RepeatQuery();
    void RepeatQueryCRC();
    void thrErrBox();
    void armRepeatTimer() { m_armRepeatTimer(); }

    // Address and protocol discovery: the native try; the Modbus try follows its time-out.
    void StartDiscovery();
    // A discovery or a two-step write that failed, or that nothing can finish any more, ends: a
    // discovery with the protocol in force before it.
    void endUnfinishedOperation();
    // Whether a discovery has ended without a device since the last call.
    bool takeDiscoveryFailure() { return std::exchange(m_discoveryFailed, false); }
    // Tells the device at the current address to switch to the other protocol. Returns false,
    // sending nothing, when that address cannot be switched in the current protocol.
    bool SwitchDeviceProtocol();

private:
    void startModbusDiscovery();
    // Sends the discovery frame in `protocol` and enters `next`; when sending raises, the
    // protocol comes back and the state becomes `onFailure`.
    void sendDiscovery(uint8_t protocol, ExchangeState next, ExchangeState onFailure);
    void sendToAddress(uint16_t address, TListComand command, const std::vector<uint8_t> &bytes);
    void countAndRepeat(int &counter, const QString &text);
    void showBoth(const QString &text);
    // The line gave no usable answer: the operation ends, and a discovery is known to have failed.
    void endFailedOperation();

    ExchangeData &m_data;
    StatusView &m_status;
    ReadingsView &m_readings;
    std::function<void()> m_armRepeatTimer;
    ReplyHandler *m_replyHandler = nullptr;
    bool m_discoveryFailed = false;
};
