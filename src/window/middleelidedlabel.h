#pragma once

#include <QLabel>

// A one-line label that shows a text too long for it with its middle left out, so that the start
// and the end stay in view; the whole text is its tool tip then.
class MiddleElidedLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    // What the label shows now, as the operator sees it.
    QString shownText() const;
    // The text does not fit: its middle is left out.
    bool isCut() const { return shownText() != text(); }
    // Any width will do: the text gives way.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
