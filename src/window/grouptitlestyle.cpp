/*
 * A proxy style that lays out and draws non-checkable group boxes itself, leaving other controls
 * to the wrapped style. subControlRect places the label at the top left and starts the frame at
 * the label's vertical middle. drawComplexControl draws a plain frame clipped around the label,
 * then the title. Both use titleFont, so the drawn title matches the computed label. titleFont
 * shrinks the font one pixel at a time, down to 70 %, until the title fits.
 */
#include "grouptitlestyle.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionGroupBox>

namespace {

// Room between the frame's left corner and the title, and on the title's either side.
constexpr int kTitleIndent = 6;
constexpr int kTitleGap = 2;
// A title is never drawn smaller than this share of its font.
constexpr double kSmallestTitleScale = 0.7;

const QStyleOptionGroupBox *plainGroupBox(QStyle::ComplexControl control,
                                          const QStyleOptionComplex *option)
{
    if (control != QStyle::CC_GroupBox)
        return nullptr;
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    // A checkable box keeps its style's own drawing.
    return box && !(box->subControls & QStyle::SC_GroupBoxCheckBox) ? box : nullptr;
}

// For a box 100 px wide, this leaves 100 - 2 * (6 + 2) = 84 px for the title.
int titleRoom(int boxWidth)
{
    return boxWidth - 2 * (kTitleIndent + kTitleGap);
}

} // namespace

QFont GroupTitleStyle::titleFont(const QFont &font, const QString &title, int boxWidth)
{
    QFont fitted = font;
    const int room = titleRoom(boxWidth);
    const int wanted = QFontMetrics(font).horizontalAdvance(title);
    // The font is returned unchanged when the title fits, is empty, or the box leaves no room at
    // all.
    if (title.isEmpty() || wanted <= room || room <= 0)
        return fitted;
    // In whole pixels, a step at a time: a size hinting rounds back to the same glyphs is no
    // smaller.
    const int pixels = QFontInfo(font).pixelSize();
    // For a 16 px font, the smallest size is int(11.2) = 11. Sizes 15 down to 11 are tried, and if
    // none fits, the font stays at 11 px.
    const int smallest = std::max(1, int(pixels * kSmallestTitleScale));
    for (int size = pixels - 1; size >= smallest; --size) {
        fitted.setPixelSize(size);
        if (QFontMetrics(fitted).horizontalAdvance(title) <= room)
            break;
    }
    return fitted;
}

QRect GroupTitleStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                      SubControl part, const QWidget *widget) const
{
    const QStyleOptionGroupBox *box = plainGroupBox(control, option);
    if (!box || box->text.isEmpty())
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QFont font = titleFont(widget ? widget->font() : QFont(), box->text, box->rect.width());
    const QFontMetrics metrics(font);
    // The label starts 8 px in. Its width is capped at the room, so a title still too wide at the
    // smallest size is cut to it.
    const QRect label(box->rect.left() + kTitleIndent + kTitleGap, box->rect.top(),
                      std::min(metrics.horizontalAdvance(box->text), titleRoom(box->rect.width())),
                      metrics.height());
    switch (part) {
    case SC_GroupBoxLabel:
        return label;
    case SC_GroupBoxFrame:
        // The frame's top edge runs through the middle of the title line.
        return box->rect.adjusted(0, label.center().y(), 0, 0);
    case SC_GroupBoxContents:
        // Contents begin just below the label, not below the frame's edge.
        return box->rect.adjusted(0, label.bottom() + 1, 0, 0);
    default:
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

void GroupTitleStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    const QStyleOptionGroupBox *box = plainGroupBox(control, option);
    if (!box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Taken from subControlRect, so drawing uses the same font and cap as layout.
    const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
    QStyleOptionFrame frame;
    // Copies the base option's fields, such as state, palette and direction; the frame-only fields
    // follow one by one.
    frame.QStyleOption::operator=(*box);
    frame.features = box->features;
    frame.lineWidth = box->lineWidth;
    frame.midLineWidth = box->midLineWidth;
    frame.rect = subControlRect(control, option, SC_GroupBoxFrame, widget);
    painter->save();
    QRegion outsideTitle(box->rect);
    if (!box->text.isEmpty())
        outsideTitle -= label.adjusted(-kTitleGap, 0, kTitleGap, 0);
    painter->setClipRegion(outsideTitle);
    // A plain frame: some styles' group-box frame adds its own room for a title above it.
    proxy()->drawPrimitive(PE_Frame, &frame, painter, nullptr);
    painter->restore();
    if (box->text.isEmpty())
        return;
    painter->save();
    painter->setFont(
        titleFont(widget ? widget->font() : painter->font(), box->text, box->rect.width()));
    // TextHideMnemonic keeps a "&" in the title from showing an underline. A disabled box gets its
    // text from the palette's disabled colours.
    proxy()->drawItemText(painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic,
                          box->palette, box->state & State_Enabled, box->text,
                          QPalette::WindowText);
    painter->restore();
}
