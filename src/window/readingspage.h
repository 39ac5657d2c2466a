#pragma once

#include "exchangedata.h"
#include "exchangeview.h"

#include <QChar>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class ReadingsPage;
}
class ExchangeEngine;
class QCheckBox;
class QLabel;
class ReadingsRecorder;
class TDigit;

inline constexpr int kReadingPositions = 4;

// What one row of the page shows: the sign position, then digit positions 1..4, each with its
// decimal point.
struct ReadingFace
{
    QChar sign;
    std::array<QChar, kReadingPositions> digits;
    std::array<bool, kReadingPositions> points;
    // The reading is more than the four digits show: they show 9999 with the point.
    bool overflow = false;
};

// The face of a reading with decimal-point code d (digits before the point minus 1; 3 lights the
// point after the last digit, 4 and more none). The digit after the last shown one is rounded half
// up, anything above 9999 shows 9999, and zeros before the point are blank. A value that is not a
// finite number shows dashes.
ReadingFace readingFace(double value, uint8_t decimalCode);

// The readings page: three rows of a sign and four seven-segment digits with the unit beside
// them, the parameters to poll, the polling interval, and start and stop of the readings cycle.
class ReadingsPage : public QWidget, public ReadingsView
{
    Q_OBJECT

public:
    explicit ReadingsPage(QWidget *parent = nullptr);
    ~ReadingsPage() override;

    // Requests go out through the engine; a raised error ends the click and is shown by
    // engine.guarded; status texts go to `status`.
    void attach(ExchangeEngine &engine, StatusView &status);

    // Draws a reading of parameter 1..3 with decimal-point code d; other numbers draw nothing.
    void ShowReading(int param, uint8_t decimalCode, double value) override;
    // Blanks the digits and the unit label of parameter 1..3.
    void ClearReading(int param) override;
    void showUnit(int param, const QString &unit) override;

    // The polling interval edit (Edit1).
    void setPollPause(int milliseconds);
    QString pollPauseText() const;
    // The interval to use now, in milliseconds: Edit1 as a whole number; 300 when it is empty,
    // negative or not a whole number, so that polling goes on.
    int pollingInterval() const override;

    // The readings log and the trend behind the page's two buttons.
    ReadingsRecorder &recorder() { return *m_recorder; }

private:
    struct Row
    {
        TDigit *sign;
        std::array<TDigit *, kReadingPositions> digits;
        QLabel *unit;
        QCheckBox *ticked;
        QLabel *overflow;
    };

    void BitBtn1Click();
    void BitBtn2Click();
    void startReadings();

    Row *row(int param);
    static void draw(Row &row, const ReadingFace &face);
    static void showOverflow(Row &row, bool overflow, double value);
    static void setUnitText(Row &row, const QString &text);

    std::unique_ptr<Ui::ReadingsPage> m_ui;
    std::array<Row, kParameterCount> m_rows;
    ExchangeEngine *m_engine = nullptr;
    StatusView *m_status = nullptr;
    ReadingsRecorder *m_recorder;
};
