#pragma once

#include <QObject>
#include <QProxyStyle>

// Hints appear 200 ms after the pointer comes to rest and hide again after 5000 ms, for the whole
// application.
class HintTiming : public QObject
{
public:
    static constexpr int kWakeUpMs = 200;
    static constexpr int kShowMs = 5000;

    // Installs the timing on the application; the object lives as long as its parent.
    explicit HintTiming(QObject *parent);
    // The style half alone, wrapping the style in force; does nothing the second time. Called
    // before the first window is built, it spares every widget a second polish.
    static void installStyle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Style : public QProxyStyle
    {
    public:
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                      QStyleHintReturn *returnData) const override;
    };
};
