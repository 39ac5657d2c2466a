#pragma once

#include <QString>

// What the exchange engine needs of the window. Every call is made on the main thread.
class ExchangeView
{
public:
    virtual ~ExchangeView() = default;

    virtual void ShowStatus(const QString &text) = 0;
    // Modal: returns when the operator has closed the box.
    virtual void ShowError(const QString &text) = 0;
    // Blanks the digits and the unit label of parameter 1..3.
    virtual void ClearReading(int param) = 0;
    // The polling interval in milliseconds as the operator has set it.
    virtual int pollingInterval() const = 0;
};

// Judges one complete reply (native layout in the reply buffer) on the main thread: the reply
// interpreter, or a stand-in in tests.
class ReplyHandler
{
public:
    virtual ~ReplyHandler() = default;
    virtual void Update() = 0;
};
