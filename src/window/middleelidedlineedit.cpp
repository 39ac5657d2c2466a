/*
 * Paints the field's text with its middle left out while the field lacks focus; with focus, or
 * when the text fits, QLineEdit paints as usual, so editing always works on the whole text.
 */
#include "middleelidedlineedit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The room QLineEdit itself leaves between its contents and the text.
constexpr int kTextMargin = 2;

} // namespace

QRect MiddleElidedLineEdit::textRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Trimmed by QLineEdit's own margin, so the shortened text sits where the plain text would.
    return contents.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

QString MiddleElidedLineEdit::shownText() const
{
    if (hasFocus())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

void MiddleElidedLineEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The frame and background go first, then the text on top in the enabled or disabled colour.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}
