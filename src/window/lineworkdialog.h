#pragma once

#include <QDialog>

#include <optional>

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

private:
    bool m_working = false;
    std::optional<int> m_closeWith;
};
