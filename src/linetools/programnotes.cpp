/*
 * Keeps time-stamped notes, skipping a repeat of the last text and dropping the oldest beyond
 * kKept.
 */
#include "programnotes.h"

#include <QTime>

void ProgramNotes::add(const QString &text)
{
    // Only a direct repeat is skipped, so A, B, A keeps all three.
    if (text == m_last)
        return;
    m_last = text;
    const QString line =
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text;
    m_lines << line;
    if (m_lines.size() > kKept)
        m_lines.removeFirst();
    emit added(line);
}
