/*
 * Defers closing while work runs: done() keeps the result and calls stopWork, and
 * setWorking(false) then closes with it.
 */
#include "lineworkdialog.h"

#include <utility>

void LineWorkDialog::done(int result)
{
    if (!m_working) {
        QDialog::done(result);
        return;
    }
    m_closeWith = result;
    stopWork();
}

void LineWorkDialog::setWorking(bool working)
{
    m_working = working;
    if (!working && m_closeWith)
        QDialog::done(*std::exchange(m_closeWith, std::nullopt));
}
