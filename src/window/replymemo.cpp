#include "replymemo.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ReplyMemo::ReplyMemo(QPlainTextEdit &memo, int maxLines)
    : m_document(*memo.document())
    , m_maxLines(maxLines)
{
    // A log has nothing to undo; without a history the document can give back the text of the
    // lines it drops.
    m_document.setUndoRedoEnabled(false);
}

void ReplyMemo::append(const QStringList &lines)
{
    // Inside an edit the cursor takes its position without laying out the line it is in.
    QTextCursor end(&m_document);
    end.beginEditBlock();
    end.setPosition(m_document.characterCount() - 1);
    if (!m_document.isEmpty())
        end.insertBlock();
    end.insertText(lines.join(u'\n'));
    end.endEditBlock();
    const int excess = m_document.blockCount() - m_maxLines;
    if (excess > 0)
        dropOldest(excess);
}

void ReplyMemo::dropOldest(int lines)
{
    // An edit of its own, so that the document reports a change at its start alone, not one that
    // spans every line.
    QTextCursor oldest(&m_document);
    oldest.beginEditBlock();
    oldest.setPosition(m_document.findBlockByNumber(lines).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
    oldest.endEditBlock();
    // Saying it again lets the document compact its text once enough of it is dropped.
    m_document.setUndoRedoEnabled(false);
}
