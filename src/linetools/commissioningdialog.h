#pragma once

#include "commissioningrun.h"
#include "lineworkdialog.h"

#include <functional>
#include <memory>

class LineSession;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

// Commissions the units of a plan on a lent line: the plan as a table whose rows turn green or
// red as units pass, the step under way in large type, and the report's folder at the end. Units
// are looked for every second.
class CommissioningDialog : public LineWorkDialog
{
    Q_OBJECT

public:
    explicit CommissioningDialog(LineSession &session, QWidget *parent = nullptr);

protected:
    void stopWork() override;

private:
    // An edit for a file's path with a button that picks one; `name` begins both object names.
    QLineEdit *addFileRow(QGridLayout *grid, const QString &button, const char *name,
                          const std::function<QString()> &choose);
    void start();
    void connectRun();
    std::optional<CommissioningPlan> readPlanFiles();
    void showPlan(const CommissioningPlan &plan);
    void showRecord(const UnitRecord &record);
    void showStep(CommissioningStep step);
    void showFailure(const UnitRecord &record);
    void showEnd();
    void setDeciding(bool deciding);
    ScanPlan lookPlan() const;

    LineSession &m_session;
    std::unique_ptr<CommissioningRun> m_run;
    QLineEdit *m_planEdit = nullptr;
    QLineEdit *m_reportEdit = nullptr;
    QLineEdit *m_profileEdit = nullptr;
    QCheckBox *m_scan;
    QTableWidget *m_table;
    QLabel *m_step;
    QLabel *m_folder;
    QPushButton *m_start;
    QPushButton *m_stop;
    QPushButton *m_retry;
    QPushButton *m_skip;
};
