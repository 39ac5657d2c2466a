#pragma once

#include <QStringList>

class QPlainTextEdit;
class QTextDocument;

// The diagnostic memo's text: the replies' bytes, one line each, the latest lines only. The lines
// go into the memo's document at once, but nothing lays them out until the memo is shown: the
// memo's own append and line limit move a cursor through the document, and a cursor lays out
// (shapes) each line it moves from, which cost more than all the rest of a poll.
class ReplyMemo
{
public:
    ReplyMemo(QPlainTextEdit &memo, int maxLines);

    // A new paragraph holding `lines`; the oldest lines go beyond the limit.
    void append(const QStringList &lines);

private:
    void dropOldest(int lines);

    QTextDocument &m_document;
    int m_maxLines;
};
