#pragma once

#include <QObject>
#include <QStringList>

class QPlainTextEdit;
class QTextDocument;

// The diagnostic memo's text: the replies' bytes, one line each, the latest lines only. The memo
// is hidden: its lines are kept as text and go into its document only once it is shown, for a
// document lays out (shapes) each line it takes, which cost more than all the rest of a poll.
class ReplyMemo : public QObject
{
public:
    ReplyMemo(QPlainTextEdit &memo, int maxLines);

    // A new paragraph holding `lines`; the oldest lines go beyond the limit.
    void append(const QStringList &lines);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeOut();
    void dropOldest(int lines);

    QPlainTextEdit &m_memo;
    QTextDocument &m_document;
    int m_maxLines;
    QStringList m_waiting; // not yet in the document, at most the limit
};
