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

QString scaleText(double value)
{
    return QLocale::c().toString(value, 'g', 6);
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
    painter.drawText(area.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     MonitorTexts::trendParameter().arg(param));

    const ReadingsHistory::Samples &samples = m_history.samples(param);
    if (samples.empty())
        return;
    const auto [low, high] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const auto &a, const auto &b) { return a.value < b.value; });
    // A flat line sits in the middle of its strip.
    const double bottom = low->value == high->value ? low->value - 1 : low->value;
    const double top = low->value == high->value ? high->value + 1 : high->value;
    const qint64 end = m_history.latestMs();
    const qint64 span = m_history.spanMs();
    const auto point = [&](const ReadingsHistory::Sample &sample) {
        const double x = area.right() - double(end - sample.timeMs) / double(span) * area.width();
        const double y = area.bottom() - (sample.value - bottom) / (top - bottom) * area.height();
        return QPointF(x, y);
    };

    const QRect scale(0, area.top(), area.left() - 4, area.height());
    painter.drawText(scale, Qt::AlignRight | Qt::AlignTop, scaleText(top));
    painter.drawText(scale, Qt::AlignRight | Qt::AlignBottom, scaleText(bottom));

    QPainterPath path(point(samples.front()));
    for (const auto &sample : samples)
        path.lineTo(point(sample));
    painter.setPen(QPen(kLineColour, 1.5));
    painter.setClipRect(area);
    painter.drawPath(path);
    painter.setClipping(false);
}

void TrendView::paintTimeAxis(QPainter &painter, const QRect &area) const
{
    painter.setPen(palette().color(QPalette::Text));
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
