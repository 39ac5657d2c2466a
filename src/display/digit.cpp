#include "digit.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

constexpr int kGridWidth = 22;
constexpr int kGridHeight = 30;
constexpr int kBarCount = 8;
constexpr int kOutlinePoints = 6;

struct GridPoint
{
    int x;
    int y;
};

using Outline = std::array<GridPoint, kOutlinePoints>;

// Segment outlines on the 22 x 30 design grid, in TBar order. The point is a diamond whose
// second and fourth corners are repeated to keep six points per outline.
constexpr std::array<Outline, kBarCount> kOutlines = {{
    {{{3, 0}, {14, 0}, {15, 1}, {12, 4}, {5, 4}, {2, 1}}},
    {{{1, 2}, {4, 5}, {4, 10}, {1, 13}, {0, 12}, {0, 3}}},
    {{{16, 2}, {17, 3}, {17, 12}, {16, 13}, {13, 10}, {13, 5}}},
    {{{4, 12}, {13, 12}, {15, 14}, {13, 16}, {4, 16}, {2, 14}}},
    {{{1, 15}, {4, 18}, {4, 24}, {1, 27}, {0, 26}, {0, 16}}},
    {{{16, 15}, {17, 16}, {17, 26}, {16, 27}, {13, 24}, {13, 18}}},
    {{{5, 25}, {12, 25}, {15, 28}, {14, 29}, {3, 29}, {2, 28}}},
    {{{19, 25}, {21, 27}, {21, 27}, {19, 29}, {19, 29}, {17, 27}}},
}};

// Characters a position can show, with the segments each lights. Upper and lower case differ.
struct Glyph
{
    std::u16string_view characters;
    TBars bars;
};

constexpr std::array kGlyphs = {
    Glyph{u" ", 0x00},  Glyph{u"0DO", 0x77}, Glyph{u"1Il|", 0x24}, Glyph{u"2", 0x5D},
    Glyph{u"3", 0x6D},  Glyph{u"4", 0x2E},   Glyph{u"5Ss", 0x6B},  Glyph{u"6", 0x7B},
    Glyph{u"7", 0x25},  Glyph{u"8B", 0x7F},  Glyph{u"9", 0x6F},    Glyph{u"AR", 0x3F},
    Glyph{u"b", 0x7A},  Glyph{u"C([", 0x53}, Glyph{u"c", 0x58},    Glyph{u"d", 0x7C},
    Glyph{u"E", 0x5B},  Glyph{u"e", 0x5F},   Glyph{u"Ff", 0x1B},   Glyph{u"H", 0x3E},
    Glyph{u"h", 0x3A},  Glyph{u"i", 0x20},   Glyph{u"L", 0x52},    Glyph{u"o", 0x78},
    Glyph{u"Pp", 0x1F}, Glyph{u"q", 0x2F},   Glyph{u"r", 0x18},    Glyph{u"U", 0x76},
    Glyph{u"u", 0x70},  Glyph{u")]", 0x65},  Glyph{u"-", 0x08},    Glyph{u"_", 0x40},
    Glyph{u"~", 0x01},
};

std::optional<TBars> glyphBars(QChar character)
{
    for (const Glyph &glyph : kGlyphs) {
        if (glyph.characters.find(character.unicode()) != glyph.characters.npos)
            return glyph.bars;
    }
    return std::nullopt;
}

} // namespace

TDigit::TDigit(QWidget *parent)
    : QWidget(parent)
    , m_onPen(QColor(0x00, 0x00, 0x00))
    , m_offPen(QColor(0x80, 0x80, 0x80))
    , m_onBrush(QColor(0x80, 0x80, 0x80))
    , m_offBrush(QColor(0xC0, 0xC0, 0xC0))
{
    resize(18, 30);
    setMouseTracking(true);
}

template <typename T> void TDigit::replace(T &current, const T &value)
{
    if (current == value)
        return;
    current = value;
    repaint();
}

void TDigit::SetBars(TBars bars)
{
    if (bars == m_bars)
        return;
    m_bars = bars;
    m_value = QChar();
    repaintSegments();
}

void TDigit::SetOnPen(const QPen &pen)
{
    replace(m_onPen, pen);
}

void TDigit::SetOffPen(const QPen &pen)
{
    replace(m_offPen, pen);
}

void TDigit::SetOnBrush(const QBrush &brush)
{
    replace(m_onBrush, brush);
}

void TDigit::SetOffBrush(const QBrush &brush)
{
    replace(m_offBrush, brush);
}

void TDigit::SetShift(int shift)
{
    replace(m_shift, shift);
}

void TDigit::SetValue(QChar value)
{
    if (value == m_value)
        return;
    // A character outside the map keeps the segments but forgets the character, so that
    // writing it again redraws again.
    const std::optional<TBars> bars = glyphBars(value);
    m_value = bars ? value : QChar();
    if (bars)
        m_bars = *bars;
    if (m_dp)
        m_bars |= barMask(TBar::brPoint);
    repaintSegments();
}

QPolygon TDigit::outline(TBar bar) const
{
    // The scales stay single precision: pixel rows such as 15 * (81 / 30) depend on it.
    const float kx = float(width() - m_shift) / kGridWidth;
    const float ky = float(height()) / kGridHeight;
    QPolygon polygon;
    for (const GridPoint &point : kOutlines[static_cast<std::size_t>(bar)]) {
        const double x = point.x * double(kx) - m_shift * (double(point.y) / kGridHeight - 1);
        const double y = point.y * double(ky);
        // nearbyint rounds halves to even under the default rounding mode.
        polygon << QPoint(int(std::nearbyint(x)), int(std::nearbyint(y)));
    }
    return polygon;
}

int TDigit::penReach() const
{
    // How far an outline's pen reaches beyond the outline: half its width, or up to the miter
    // limit at a sharp corner.
    const auto reach = [](const QPen &pen) {
        const double half = std::max(pen.widthF(), 1.0) / 2;
        return pen.joinStyle() == Qt::MiterJoin ? half * std::max(pen.miterLimit(), 1.0) : half;
    };
    return std::max(1, int(std::ceil(std::max(reach(m_onPen), reach(m_offPen)))));
}

SegmentLook TDigit::look() const
{
    return {size(), m_shift, devicePixelRatioF(), m_onPen, m_offPen, m_onBrush, m_offBrush};
}

void TDigit::repaintSegments()
{
    // Neighbouring positions overlap by a column that the segments never reach: repainting only
    // what they cover keeps a change from repainting the neighbours under that column as well.
    QRect covered;
    for (int i = 0; i < kBarCount; ++i)
        covered |= outline(static_cast<TBar>(i)).boundingRect();
    const int reach = penReach();
    // In opaque colours a paint covers every pixel a segment has, lit or not, and the pixels
    // between the segments never change: the parent's background under the digit (painted with
    // the parent) needs no repaint for a new character.
    const bool opaque = m_segmentImages.prepare(look());
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    repaint(covered.adjusted(-reach, -reach, reach, reach) & rect());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TDigit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool copy = m_segmentImages.prepare(look());
    for (int i = 0; i < kBarCount; ++i) {
        const TBar bar = static_cast<TBar>(i);
        const bool lit = hasBar(m_bars, bar);
        const QPen &pen = lit ? m_onPen : m_offPen;
        const QBrush &brush = lit ? m_onBrush : m_offBrush;
        if (copy) {
            // The image's margin is a pixel wider than the pen can reach: it only costs
            // transparent pixels.
            m_segmentImages.draw(
                painter, i, lit, [&] { return outline(bar); }, pen, brush, penReach() + 1);
            continue;
        }
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawPolygon(outline(bar));
    }
}

void TDigit::mouseMoveEvent(QMouseEvent *event)
{
    // Handled here whether or not anyone listens: the parent never sees moves over a digit.
    event->accept();
    if (!m_onMouseMove)
        return;
    const QPoint position = event->position().toPoint();
    m_onMouseMove(this, event->modifiers(), event->buttons(), position.x(), position.y());
}
