#pragma once

#include "language.h"

#include <QTranslator>

// Puts the program's texts and Qt's own (dialog buttons, file dialogs, the command line's help)
// into a language for as long as it lives. Made after the application object and before any
// window: forms take their texts when they are built.
class Translation
{
public:
    explicit Translation(Language language);

    Translation(const Translation &) = delete;
    Translation &operator=(const Translation &) = delete;

private:
    // Each takes itself out of the application when it goes.
    QTranslator m_program;
    QTranslator m_qt;
};
