#pragma once

#include <QObject>
#include <QStringList>

// What the program told the operator in a place too small to show it whole (the status line),
// kept whole with the time it was told, for the line monitor to show.
class ProgramNotes : public QObject
{
    Q_OBJECT

public:
    // The oldest notes go beyond this many.
    static constexpr int kKept = 200;

    using QObject::QObject;

    // A text told again and again (a state that lasts) is kept once.
    void add(const QString &text);
    // Oldest first, each with its time.
    const QStringList &lines() const { return m_lines; }

signals:
    void added(const QString &line);

private:
    QString m_last;
    QStringList m_lines;
};
