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

// Records what the engine shows; stands in for the window and the reply interpreter.
class RecordingView : public StatusView, public ReadingsView, public ReplyHandler
{
public:
    explicit RecordingView(const ExchangeData &data)
        : m_data(data)
    {}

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
        replies << QByteArray(reinterpret_cast<const char *>(m_data.replyBuffer.data()),
                              m_data.CurrentQuery.LengthIn);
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

private:
    const ExchangeData &m_data;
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
        // Scripted tests speak the native protocol unless they say otherwise.
        data.ProtocolMode = kProtocolNative;
        port.setBaudRate(115200);
        port.Open();
        engine = std::make_unique<ExchangeEngine>(data, port, view, view);
        engine->setReplyHandler(&view);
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
    ExchangeData data;
    RecordingView view{data};
    std::unique_ptr<ExchangeEngine> engine;

private:
    QByteArray m_seen;
};
