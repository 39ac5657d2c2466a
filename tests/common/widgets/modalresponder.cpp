/*
 * Polls every 20 ms for the active modal window, logs it, and hands it the next queued answer or
 * rejects it.
 */
#include "modalresponder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

ModalResponder::ModalResponder(QStringList &log, QList<Answer> answers)
    : m_log(log)
    , m_answers(std::move(answers))
{
    connect(&m_timer, &QTimer::timeout, this, &ModalResponder::answerModal);
    m_timer.start(20);
}

ModalResponder::Answer ModalResponder::click(const QString &buttonName)
{
    // Looks the button up by object name among the window's children.
    return [buttonName](QWidget *window) {
        // A missing button leaves the window up; the log then shows it twice.
        if (auto *button = window->findChild<QAbstractButton *>(buttonName))
            button->click();
    };
}

ModalResponder::Answer ModalResponder::accept()
{
    return [](QWidget *window) { qobject_cast<QDialog *>(window)->accept(); };
}

ModalResponder::Answer ModalResponder::typeFileName(const QString &path)
{
    return [path](QWidget *window) {
        // The name field, not selectFile(): the dialog leaves a focused field as it is.
        auto *name = window->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name)
            name->setText(path);
        // Accepts the dialog whether or not the name field was found.
        qobject_cast<QDialog *>(window)->accept();
    };
}

void ModalResponder::answerModal()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        return;
    const auto *box = qobject_cast<QMessageBox *>(window);
    // The entry is written before the answer runs, so the log shows every window that came up.
    m_log << (box ? box->text() : QString::fromLatin1(window->metaObject()->className()));
    // Once the answers are used up, each further modal window is rejected.
    if (m_answers.isEmpty())
        qobject_cast<QDialog *>(window)->reject();
    else
        m_answers.takeFirst()(window);
}
