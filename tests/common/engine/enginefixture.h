#pragma once

#include "exchangeengine.h"
#include "exchangeview.h"
#include "pseudoterminal.h"
#include "serialport.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

// The exchange's data as its own tests arrange it: the states they examine, the replies they
// hand to the reply interpreter.
struct ExchangeEngineTestAccess
{
    static ExchangeData &data(ExchangeEngine &engine) { return engine.m_data; }
};

// Records what the engine shows; stands in for the window and the reply interpreter.
class RecordingView : public StatusView, public ReadingsView, public ReplyHandler
{
public:
    void ShowStatus(const QString &text) override
    {
        statuses << text;
        if (onStatus)
            onStatus();
    }
    void ShowError(const QString &text) override
    {
        errors << text;
        if (onError)
            onError();
    }
    void ShowReading(int, uint8_t, double) override {}
    void ClearReading(int param) override { cleared << param; }
    void showUnit(int, const QString &) override {}
    int pollingInterval() const override { return interval; }
    void Update() override
    {
        replies << QByteArray(reinterpret_cast<const char *>(data->replyBuffer.data()),
                              data->CurrentQuery.LengthIn);
        if (onUpdate)
            onUpdate();
    }

    QStringList statuses;
    QStringList errors;
    QList<int> cleared;
    QByteArrayList replies;
    int interval = 100;
    std::function<void()> onStatus;
    std::function<void()> onError;
    std::function<void()> onUpdate;
    const ExchangeData *data = nullptr;
};

// The engine on a real pseudo-terminal whose other end the test either scripts itself or hands to
// the simulator.
class EngineFixture
{
public:
    explicit EngineFixture(const QString &portPath = {})
    {
        if (portPath.isEmpty()) {
            QVERIFY(peer.open());
            port.setPort(peer.slavePath());
        } else {
            port.setPort(portPath);
        }
        port.setBaudRate(115200);
        port.Open();
        // Scripted tests speak the native protocol unless they say otherwise.
        engine->setProtocolMode(kProtocolNative);
        engine->setReplyHandler(&view);
        view.data = &data;
    }

    void send(TListComand command, const QByteArray &pushed = {}, uint16_t address = 1)
    {
        data.CurrentQuery.Adr = address;
        data.CurrentQuery.SetName(command);
        for (char byte : pushed)
            data.CurrentQuery.Push(uint8_t(byte));
        data.CurrentQuery.Query();
    }

    // Everything the scripted peer has received so far.
    QByteArray received()
    {
        QTest::qWait(50);
        return m_seen += peer.readAvailable();
    }
    QByteArray takeReceived()
    {
        QByteArray all = received();
        m_seen.clear();
        return all;
    }

    PseudoTerminal peer;
    SerialPort port;
    RecordingView view;
    std::unique_ptr<ExchangeEngine> engine = std::make_unique<ExchangeEngine>(port, view, view);
    ExchangeData &data = ExchangeEngineTestAccess::data(*engine);

private:
    QByteArray m_seen;
};
