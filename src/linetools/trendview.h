#pragma once

#include "readingshistory.h"

#include <QWidget>

#include <utility>

// The last minutes of each measured parameter, one strip per parameter with its own scale, drawn
// with QPainter. The right edge is the latest reading.
class TrendView : public QWidget
{
    Q_OBJECT

public:
    explicit TrendView(const ReadingsHistory &history, QWidget *parent = nullptr);

    // A new reading is in the history: repainted at the next frame, not once per reading.
    void readingAdded() { update(); }

    // What a strip shows: "Пар.1, °C" over it; its highest and lowest value at its left, with
    // the parameter's decimals (none before its first reading).
    QString stripTitle(int param) const;
    QStringList scaleLabels(int param) const;
    // The line's colour, readable on the palette's background.
    QColor lineColour() const;

protected:
    void paintEvent(class QPaintEvent *event) override;

private:
    void paintStrip(class QPainter &painter, const QRect &area, int param) const;
    void paintTimeAxis(QPainter &painter, const QRect &area) const;
    // The values at the strip's bottom and top edges.
    std::pair<double, double> range(int param) const;

    const ReadingsHistory &m_history;
};
