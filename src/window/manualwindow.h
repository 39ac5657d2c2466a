#pragma once

#include "language.h"

#include <QWidget>

class QTextBrowser;

// The operator's manual, built into the program as HTML with the window's pictures, read in a
// window of its own: no web browser is needed on the machine.
class ManualWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ManualWindow(Language language, QWidget *parent = nullptr);

    // The manual's page in the resources, for a language.
    static QString pageFor(Language language);

    QTextBrowser &browser() { return *m_browser; }

private:
    QTextBrowser *m_browser;
};
