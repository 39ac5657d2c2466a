#include "replymemo.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ReplyMemo::ReplyMemo(QPlainTextEdit &memo, int maxLines)
    : m_memo(memo)
    , m_document(*memo.document())
    , m_maxLines(maxLines)
{
    // A log has nothing to undo; without a history the document can give back the text of the
    // lines it drops.
    m_document.setUndoRedoEnabled(false);
    m_memo.installEventFilter(this);
}

void ReplyMemo::append(const QStringList &lines)
{
    m_waiting += lines;
    const qsizetype excess = m_waiting.size() - m_maxLines;
    if (excess > 0)
        m_waiting.remove(0, excess);
    if (m_memo.isVisible())
        writeOut();
}

bool ReplyMemo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        writeOut();
    return QObject::eventFilter(watched, event);
}

void ReplyMemo::writeOut()
{
    if (m_waiting.isEmpty())
        return;
    // Inside an edit the cursor takes its position without laying out the line it is in.
    QTextCursor end(&m_document);
    end.beginEditBlock();
    end.setPosition(m_document.characterCount() - 1);
    if (!m_document.isEmpty())
        end.insertBlock();
    end.insertText(m_waiting.join(u'\n'));
    end.endEditBlock();
    m_waiting.clear();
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
