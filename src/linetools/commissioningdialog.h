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

// Commissions the units of a plan on a lent line: the plan as a table, shown once it is chosen,
// whose rows turn green or red as units pass, each with its result and reason; the step under way
// in large type, and the report's folder at the end. Units are looked for every second.
class CommissioningDialog : public LineWorkDialog
{
    Q_OBJECT

public:
    explicit CommissioningDialog(LineSession &session, QWidget *parent = nullptr);

protected:
    void stopWork() override;

private:
    struct FileRow
    {
        QString label;
        QString button;
        const char *objectName; // begins the label's, the edit's and the button's names
    };

    // A labelled edit for a file's path with a button that picks one.
    QLineEdit *addFileRow(QGridLayout *grid, const FileRow &names,
                          const std::function<QString()> &choose);
    void previewPlan();
    void start();
    void connectRun();
    std::optional<CommissioningPlan> readPlanFiles();
    void showPlan(const CommissioningPlan &plan);
    void showRecord(const UnitRecord &record);
    void showStep(CommissioningStep step);
    void showFailure(const UnitRecord &record);
    void showEnd();
    QString endText() const;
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
    bool m_stopped = false; // the operator stopped the run under way
};
