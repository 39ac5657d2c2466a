#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The window as the reply interpreter fills it. Texts arrive formatted; every call is made on the
// main thread.
class ReplyView
{
public:
    virtual ~ReplyView() = default;

    virtual void ShowStatus(const QString &text) = 0;
    virtual void ShowError(const QString &text) = 0;
    // Title and the protocol-dependent buttons, after the protocol changed.
    virtual void UpdateTitle() = 0;

    // Parameters page.
    virtual void showAddress(const QString &address) = 0;                // Edit2
    virtual void showBrightness(int position) = 0;                       // TrackBar1, 0..2
    virtual void showParameter(int unitIndex, const QString &scale) = 0; // ei1 (-1: none), Edit7
    virtual void showInfo(const QString &text) = 0;                      // Edit9
    virtual void showFactoryNumber(const QString &number, const QString &year,
                                   const QString &parameterCount) = 0; // Edit3, Edit4, Edit5
    virtual void showSetpoint(int which, const QString &percent) = 0;  // 1: Edit11, 2: Edit12
    virtual void showAnalogLevel(int index) = 0;                       // ComboBox1
    virtual QString factoryNumberText() const = 0;                     // Edit3
    virtual void appendMemo(const QStringList &lines) = 0;             // Memo1, hidden

    // Readings page.
    virtual void ShowReading(int param, uint8_t decimalCode, double value) = 0;
    virtual void showUnit(int param, const QString &unit) = 0; // Label1..Label3

    // Address group.
    virtual void showFoundAddress(const QString &address) = 0; // EditAdr
    virtual void enableProtocolSwitch(bool enabled) = 0;       // BitBtn23
};
