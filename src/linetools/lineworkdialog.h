#pragma once

#include <QDialog>

#include <optional>

class QPushButton;
class QTableWidget;

// A dialog whose requests run on a line lent to it: closing it while a request is on the line
// waits for that request to end, since the line goes with the dialog.
class LineWorkDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    void done(int result) override;

protected:
    // While working, closing asks the work to stop and closes once it has.
    void setWorking(bool working);
    bool isWorking() const { return m_working; }
    virtual void stopWork() {}

    // A button that Enter does not press: the line's work must not start by accident.
    QPushButton *addButton(const QString &text, const char *name);
    // A read-only table of results, one row a line, its columns sized to their contents.
    QTableWidget *addTable(const char *name, const QStringList &headers);

private:
    bool m_working = false;
    std::optional<int> m_closeWith;
};
