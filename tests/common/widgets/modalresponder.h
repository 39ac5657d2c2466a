#pragma once

#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the program's modal windows while the test waits for something else. Every modal
// window that comes up is written to the log (a message box by its text, any other window by
// its class name) and handled by the next answer; one that finds no answer left is rejected.
class ModalResponder : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    ModalResponder(QStringList &log, QList<Answer> answers);

    // Answers for the usual cases.
    static Answer click(const QString &buttonName);
    static Answer accept();
    // Types `path` into a file dialog's name field, as the operator would, and accepts it.
    static Answer typeFileName(const QString &path);

private:
    void answerModal();

    QStringList &m_log;
    QList<Answer> m_answers;
    QTimer m_timer;
};
