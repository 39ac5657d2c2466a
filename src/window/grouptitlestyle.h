#pragma once

#include <QProxyStyle>

// Group boxes with the title set into the top edge of the frame, as the window's pixel layout
// expects: some styles put the frame below the title, where the controls placed near the top
// would cross it. A title wider than its box is drawn in a font just small enough to fit.
class GroupTitleStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    // The font a group box's title is drawn in: the box's own, smaller when the title would not
    // fit between the frame's corners.
    static QFont titleFont(const QFont &font, const QString &title, int boxWidth);
};
