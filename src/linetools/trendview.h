#pragma once

#include "readingshistory.h"

#include <QWidget>

// The last minutes of each measured parameter, one strip per parameter with its own scale, drawn
// with QPainter. The right edge is the latest reading.
class TrendView : public QWidget
{
    Q_OBJECT

public:
    explicit TrendView(const ReadingsHistory &history, QWidget *parent = nullptr);

    // A new reading is in the history: repainted at the next frame, not once per reading.
    void readingAdded() { update(); }

protected:
    void paintEvent(class QPaintEvent *event) override;

private:
    void paintStrip(class QPainter &painter, const QRect &area, int param) const;
    void paintTimeAxis(QPainter &painter, const QRect &area) const;

    const ReadingsHistory &m_history;
};
