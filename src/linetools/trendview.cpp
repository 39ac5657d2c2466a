/*
 * Paints every parameter's recent readings from a ReadingsHistory held by reference, so each paint
 * shows whatever the history holds at that moment. paintEvent cuts the area inside the margins
 * into one strip per parameter and puts a minute axis under them. Each strip takes its vertical
 * range from its own samples. Its right edge is the history's latest time and its left edge lies
 * one history span earlier.
 */
#include "trendview.h"

#include "monitortexts.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kScaleWidth = 70; // room for the scale's numbers left of a strip
constexpr int kAxisHeight = 20;
constexpr qint64 kMinuteMs = 60 * 1000;
const QColor kLineColour(0x00, 0x80, 0x00); // the green of the digits
// The same green made light enough to read on a dark background.
const QColor kLineColourOnDark(0x4c, 0xd9, 0x4c);
// Backgrounds with a lightness below this, on the 0 to 255 scale, count as dark.
constexpr int kDarkBelowLightness = 128;

QString scaleText(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

} // namespace

TrendView::TrendView(const ReadingsHistory &history, QWidget *parent)
    : QWidget(parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("trend"));
    setMinimumSize(400, 300);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TrendView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect plot =
        rect().adjusted(kMargin + kScaleWidth, kMargin, -kMargin, -(kMargin + kAxisHeight));
    // Integer division leaves a remainder of up to kParameters-1 pixels unused at the bottom, and
    // each strip gives up kMargin pixels as the gap to the next.
    const int stripHeight = plot.height() / ReadingsHistory::kParameters;
    for (int param = 1; param <= ReadingsHistory::kParameters; ++param) {
        const QRect strip(plot.left(), plot.top() + (param - 1) * stripHeight, plot.width(),
                          stripHeight - kMargin);
        paintStrip(painter, strip, param);
    }
    paintTimeAxis(painter, QRect(plot.left(), plot.bottom(), plot.width(), kAxisHeight));
}

void TrendView::paintStrip(QPainter &painter, const QRect &area, int param) const
{
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, stripTitle(param));

    const ReadingsHistory::Samples &samples = m_history.samples(param);
    if (samples.empty())
        return;
    const std::pair<double, double> edges = range(param);
    const double bottom = edges.first;
    const double top = edges.second;
    const qint64 end = m_history.latestMs();
    const qint64 span = m_history.spanMs();
    // x moves back from the right edge by the sample's age as a share of the span, and y rises by
    // the value's share of the range. For example, with a 600000 ms span and a 300 px width, a
    // sample 300000 ms old sits 150 px left of the edge; with a range of 10 to 20, a value of 15
    // sits halfway up.
    const auto point = [&](const ReadingsHistory::Sample &sample) {
        const double x = area.right() - double(end - sample.timeMs) / double(span) * area.width();
        const double y = area.bottom() - (sample.value - bottom) / (top - bottom) * area.height();
        return QPointF(x, y);
    };

    const QRect scale(0, area.top(), area.left() - 4, area.height());
    const QStringList labels = scaleLabels(param);
    // The labels hold the top value first.
    painter.drawText(scale, Qt::AlignRight | Qt::AlignTop, labels.first());
    painter.drawText(scale, Qt::AlignRight | Qt::AlignBottom, labels.last());

    QPainterPath path(point(samples.front()));
    for (const auto &sample : samples)
        path.lineTo(point(sample));
    painter.setPen(QPen(lineColour(), 1.5));
    // The clip cuts off any part of the path outside the strip, and switching it off afterwards
    // lets the next strip's text be drawn whole.
    painter.setClipRect(area);
    painter.drawPath(path);
    painter.setClipping(false);
}

QString TrendView::stripTitle(int param) const
{
    const QString title = MonitorTexts::trendParameter().arg(param);
    const QString &unit = m_history.description(param).unit;
    return unit.isEmpty() ? title : title + QStringLiteral(", ") + unit;
}

std::pair<double, double> TrendView::range(int param) const
{
    const ReadingsHistory::Samples &samples = m_history.samples(param);
    if (samples.empty())
        return {0, 0};
    // The comparison is by value only. When all values are equal, for example 5, the range becomes
    // 4 to 6, which keeps the line centred and the height divisor non-zero.
    const auto [low, high] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const auto &a, const auto &b) { return a.value < b.value; });
    // A flat line sits in the middle of its strip.
    if (low->value == high->value)
        return {low->value - 1, high->value + 1};
    return {low->value, high->value};
}

QStringList TrendView::scaleLabels(int param) const
{
    if (m_history.samples(param).empty())
        return {};
    const auto [bottom, top] = range(param);
    const int decimals = m_history.description(param).decimals;
    // For example, a range of 12.5 to 20 with 1 decimal gives "20.0" and "12.5".
    return {scaleText(top, decimals), scaleText(bottom, decimals)};
}

QColor TrendView::lineColour() const
{
    const bool dark = palette().color(QPalette::Base).lightness() < kDarkBelowLightness;
    return dark ? kLineColourOnDark : kLineColour;
}

void TrendView::paintTimeAxis(QPainter &painter, const QRect &area) const
{
    painter.setPen(palette().color(QPalette::Text));
    // The span is counted in whole minutes, truncated: 330000 ms gives 5, so ticks sit at 0 to 5
    // minutes ago. A span under one minute gives only the tick at 0, and max(minutes, 1) keeps the
    // divisor from being zero.
    const int minutes = int(m_history.spanMs() / kMinuteMs);
    for (int ago = 0; ago <= minutes; ++ago) {
        const int x = area.right() - area.width() * ago / std::max(minutes, 1);
        painter.drawLine(x, area.top(), x, area.top() + 4);
        const QString label =
            ago == 0 ? QStringLiteral("0") : MonitorTexts::trendMinutesAgo().arg(ago);
        painter.drawText(QRect(x - 40, area.top() + 4, 80, area.height() - 4), Qt::AlignHCenter,
                         label);
    }
}
