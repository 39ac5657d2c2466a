#pragma once

#include "segmentimages.h"

#include <QBrush>
#include <QChar>
#include <QPen>
#include <QPolygon>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>

// Segments of one position, in drawing order; the ordinal is the bit number in TBars.
enum class TBar : std::uint8_t {
    brUp,
    brLeftUp,
    brRightUp,
    brMiddle,
    brLeftDown,
    brRightDown,
    brDown,
    brPoint
};

// Lit segments: bit n set means the segment of ordinal n is lit.
using TBars = std::uint8_t;

constexpr TBars barMask(TBar bar)
{
    return TBars(1u << static_cast<unsigned>(bar));
}

constexpr bool hasBar(TBars bars, TBar bar)
{
    return (bars & barMask(bar)) != 0;
}

// One seven-segment position with its decimal point, drawn from a character or a segment set.
// Unlit segments are drawn too, in the off colours; no background is painted.
class TDigit : public QWidget
{
    Q_OBJECT

public:
    using MouseMoveHandler = std::function<void(TDigit *sender, Qt::KeyboardModifiers modifiers,
                                                Qt::MouseButtons buttons, int x, int y)>;

    explicit TDigit(QWidget *parent = nullptr);

    TBars Bars() const { return m_bars; }
    void SetBars(TBars bars);

    const QPen &OnPen() const { return m_onPen; }
    void SetOnPen(const QPen &pen);
    const QPen &OffPen() const { return m_offPen; }
    void SetOffPen(const QPen &pen);
    const QBrush &OnBrush() const { return m_onBrush; }
    void SetOnBrush(const QBrush &brush);
    const QBrush &OffBrush() const { return m_offBrush; }
    void SetOffBrush(const QBrush &brush);

    // The character last shown, or the null character when the segments were set otherwise.
    QChar Value() const { return m_value; }
    void SetValue(QChar value);

    // Slant in pixels: how far the top edge sits right of the bottom edge.
    int Shift() const { return m_shift; }
    void SetShift(int shift);

    // Decimal point wanted with the next character; takes effect at the next SetValue.
    bool dp() const { return m_dp; }
    void setDp(bool dp) { m_dp = dp; }

    const MouseMoveHandler &OnMouseMove() const { return m_onMouseMove; }
    void setOnMouseMove(MouseMoveHandler handler) { m_onMouseMove = std::move(handler); }

    // Pixel outline of one segment at the current size and slant.
    QPolygon outline(TBar bar) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    template <typename T> void replace(T &current, const T &value);
    // A new character or segment set: an immediate repaint of what the segments cover.
    void repaintSegments();
    int penReach() const;
    SegmentLook look() const;

    TBars m_bars = 0;
    QPen m_onPen;
    QPen m_offPen;
    QBrush m_onBrush;
    QBrush m_offBrush;
    QChar m_value;
    int m_shift = 2;
    bool m_dp = false;
    MouseMoveHandler m_onMouseMove;
    SegmentImages m_segmentImages;
};
