#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class ReadingsPage;
}
struct ExchangeData;
class ExchangeEngine;
class ExchangeView;

// The readings page: three rows of a sign and four seven-segment digits with the unit beside
// them, the parameters to poll, the polling interval, and start and stop of the readings cycle.
class ReadingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ReadingsPage(QWidget *parent = nullptr);
    ~ReadingsPage() override;

    void attach(ExchangeData &data, ExchangeEngine &engine, ExchangeView &view);

    // Draws a reading of parameter 1..3 with decimal-point code d; other numbers draw nothing.
    void ShowReading(int param, uint8_t decimalCode, double value);
    // Blanks the digits and the unit label of parameter 1..3.
    void ClearReading(int param);
    void showUnit(int param, const QString &unit);

    // The polling interval edit (Edit1).
    void setPollPause(int milliseconds);
    QString pollPauseText() const;
    // The interval to use now, in milliseconds.
    int pollingInterval() const;

private:
    std::unique_ptr<Ui::ReadingsPage> m_ui;
    ExchangeData *m_data = nullptr;
    ExchangeEngine *m_engine = nullptr;
    ExchangeView *m_view = nullptr;
};
