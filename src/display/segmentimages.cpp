/*
 * Caches the pixels of each segment for one look and copies them on later paints. prepare compares
 * the look with the last one, forgets every image when it differs and tells whether copies match a
 * direct fill. draw renders a segment's lit or unlit image on first use and copies it afterwards.
 * prepare has to run before draw, or images of an old look would be copied.
 */
#include "segmentimages.h"

#include <QPainter>

#include <cmath>

namespace {

bool opaqueSolid(const QBrush &brush)
{
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
}

} // namespace

bool SegmentImages::copiesExactly(const SegmentLook &look)
{
    // A translucent colour would be blended twice where a pen and a fill meet; a pattern is
    // aligned to the window, not to the segment.
    const auto solidPen = [](const QPen &pen) {
        return pen.style() == Qt::SolidLine && opaqueSolid(pen.brush());
    };
    // A pixel ratio of 1.5 fails the last test, since its floor is 1.
    return solidPen(look.onPen) && solidPen(look.offPen) && opaqueSolid(look.onBrush) &&
           opaqueSolid(look.offBrush) && look.pixelRatio == std::floor(look.pixelRatio);
}

bool SegmentImages::prepare(const SegmentLook &look)
{
    if (look == m_look)
        return m_exact;
    m_look = look;
    m_exact = copiesExactly(look);
    m_images = {};
    return m_exact;
}

void SegmentImages::draw(QPainter &painter, int index, bool lit,
                         const std::function<QPolygon()> &outline, const QPen &pen,
                         const QBrush &brush, int margin)
{
    // Two slots per segment: segment 3 unlit is slot 6, lit slot 7.
    Image &image = m_images[std::size_t(2 * index + int(lit))];
    if (image.pixels.isNull())
        image = render(outline(), pen, brush, margin);
    painter.drawImage(image.origin, image.pixels);
}

SegmentImages::Image SegmentImages::render(const QPolygon &outline, const QPen &pen,
                                           const QBrush &brush, int margin) const
{
    const QRect area = outline.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage pixels(area.size() * m_look.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(m_look.pixelRatio);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.translate(-area.topLeft());
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawPolygon(outline);
    return {area.topLeft(), pixels};
}
