#include "hinttiming.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

int HintTiming::Style::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                 QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return kWakeUpMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

HintTiming::HintTiming(QObject *parent)
    : QObject(parent)
{
    installStyle();
    qApp->installEventFilter(this);
}

void HintTiming::installStyle()
{
    // Wraps the style in force, so that what the program set up before (the group-box titles)
    // stays; once is enough for every window.
    if (!dynamic_cast<Style *>(QApplication::style()))
        QApplication::setStyle(new Style(QApplication::style()));
}

bool HintTiming::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() != QEvent::ToolTip || !widget || widget->toolTip().isEmpty())
        return false;
    // Shown here only to give it a fixed life; otherwise Qt keeps it up by its length.
    const auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, kShowMs);
    return true;
}
