#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What the exchange shows, split by who shows it: the window's status line and error box, the
// readings page, the parameters page, and the protocol controls. Texts arrive formatted; every call
// is made on the main thread.

class StatusView
{
public:
    virtual ~StatusView() = default;

    virtual void ShowStatus(const QString &text) = 0;
    // Modal: returns when the operator has closed the box.
    virtual void ShowError(const QString &text) = 0;
    // The port went away. Modal as an error, but a view may keep one such box at most and close
    // it itself once the port is back.
    virtual void showPortLost(const QString &text) { ShowError(text); }
};

class ReadingsView
{
public:
    virtual ~ReadingsView() = default;

    // Draws a reading of parameter 1..3 with decimal-point code d.
    virtual void ShowReading(int param, uint8_t decimalCode, double value) = 0;
    // Blanks the digits and the unit label of parameter 1..3.
    virtual void ClearReading(int param) = 0;
    virtual void showUnit(int param, const QString &unit) = 0; // Label1..Label3
    // The polling interval in milliseconds as the operator has set it.
    virtual int pollingInterval() const = 0;
};

class ParametersView
{
public:
    virtual ~ParametersView() = default;

    virtual void showAddress(const QString &address) = 0;                // Edit2
    virtual void showBrightness(int position) = 0;                       // TrackBar1, 0..2
    virtual void showParameter(int unitIndex, const QString &scale) = 0; // ei1 (-1: none), Edit7
    virtual void showInfo(const QString &text) = 0;                      // Edit9
    virtual void showFactoryNumber(const QString &number, const QString &year,
                                   const QString &parameterCount) = 0; // Edit3, Edit4, Edit5
    virtual void showSetpoint(int which, const QString &percent) = 0;  // 1: Edit11, 2: Edit12
    virtual void showAnalogLevel(int index) = 0;                       // ComboBox1
    virtual void appendMemo(const QStringList &lines) = 0;             // Memo1, hidden
};

class ProtocolView
{
public:
    virtual ~ProtocolView() = default;

    // Title and the protocol-dependent buttons, after the protocol changed.
    virtual void UpdateTitle() = 0;
    virtual void showFoundAddress(const QString &address) = 0; // EditAdr
    virtual void enableProtocolSwitch(bool enabled) = 0;       // BitBtn23
};

// Everything the reply interpreter fills.
struct ExchangeViews
{
    StatusView &status;
    ReadingsView &readings;
    ParametersView &parameters;
    ProtocolView &protocol;
};

// One object that shows everything: a console front end, a test's recorder.
class AllViews : public StatusView, public ReadingsView, public ParametersView, public ProtocolView
{
public:
    ExchangeViews views() { return {*this, *this, *this, *this}; }
};

// The parameters page and the protocol controls where a front end has neither: they show nothing.
class UnseenPages : public ParametersView, public ProtocolView
{
public:
    void showAddress(const QString &) override {}
    void showBrightness(int) override {}
    void showParameter(int, const QString &) override {}
    void showInfo(const QString &) override {}
    void showFactoryNumber(const QString &, const QString &, const QString &) override {}
    void showSetpoint(int, const QString &) override {}
    void showAnalogLevel(int) override {}
    void appendMemo(const QStringList &) override {}
    void UpdateTitle() override {}
    void showFoundAddress(const QString &) override {}
    void enableProtocolSwitch(bool) override {}
};

// One object for a front end that shows only the status and the readings.
class PagelessViews : public StatusView, public ReadingsView, public UnseenPages
{
public:
    ExchangeViews views() { return {*this, *this, *this, *this}; }
};

// Judges one complete reply (native layout in the reply buffer) on the main thread: the reply
// interpreter, or a stand-in in tests.
class ReplyHandler
{
public:
    virtual ~ReplyHandler() = default;
    virtual void Update() = 0;
};
