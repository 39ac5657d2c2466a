#pragma once

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QSize>

#include <array>
#include <functional>

class QPainter;

// What decides how a digit's segments look on screen.
struct SegmentLook
{
    QSize size;
    int shift = 0;
    qreal pixelRatio = 1;
    QPen onPen;
    QPen offPen;
    QBrush onBrush;
    QBrush offBrush;

    bool operator==(const SegmentLook &other) const = default;
};

// Each segment of a digit rendered once lit and once unlit, then copied on every paint: filling
// an outline with a pen costs many times a copy. A copy gives exactly the pixels a fill gives only
// for solid, opaque pens and brushes at a whole pixel ratio; a digit of any other look is drawn
// segment by segment as before.
class SegmentImages
{
public:
    static constexpr int kSegments = 8;

    // Forgets the images when the look changed; returns whether copies are exact for it.
    bool prepare(const SegmentLook &look);
    // Copies segment `index`, rendering it from its outline with `pen` and `brush` the first
    // time. `margin` is how far the pen may reach beyond the outline.
    void draw(QPainter &painter, int index, bool lit, const std::function<QPolygon()> &outline,
              const QPen &pen, const QBrush &brush, int margin);

private:
    struct Image
    {
        QPoint origin;
        QImage pixels;
    };

    static bool copiesExactly(const SegmentLook &look);
    Image render(const QPolygon &outline, const QPen &pen, const QBrush &brush, int margin) const;

    SegmentLook m_look;
    bool m_exact = false;
    std::array<Image, 2 * kSegments> m_images;
};
