#pragma once

#include <QLineEdit>

// A line edit that, while it is not being edited, shows a text too long for it with its middle
// left out, so that both the start and the distinctive end of a long path stay in view.
class MiddleElidedLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // What the field shows now, as the operator sees it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};
