#pragma once

#include "linescanner.h"
#include "lineworkdialog.h"

#include <optional>

class LineSession;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// Scans the line and lists every device as it is found; the operator picks one to work with.
class ScanDialog : public LineWorkDialog
{
    Q_OBJECT

public:
    ScanDialog(LineSession &session, const ScanPlan &plan, QWidget *parent = nullptr);

    // The device of the row picked, once the dialog has been accepted.
    std::optional<FoundDevice> picked() const { return m_picked; }
    const QList<FoundDevice> &devices() const { return m_devices; }

    // Every speed of the list, both protocols, every address.
    static ScanPlan fullPlan();

signals:
    void scanFinished();

protected:
    void stopWork() override;

private:
    void addDevice(const FoundDevice &device);
    void endScan();
    void pick();
    // The width at which every column shows whole.
    int wholeColumnsWidth() const;

    LineScanner m_scanner;
    QList<FoundDevice> m_devices;
    std::optional<FoundDevice> m_picked;
    QTableWidget *m_table;
    QProgressBar *m_progress;
    QLabel *m_state;
    QPushButton *m_stop;
    QPushButton *m_pick;
};
