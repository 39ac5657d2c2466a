#pragma once

#include <QWidget>

#include <functional>

class LineTrace;
class LineTraceModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

// The line monitor window: the transactions on the line as they happen, their counters above
// them, pause, clear, a filter by outcome, copy and saving to a text or CSV file.
class LineMonitor : public QWidget
{
    Q_OBJECT

public:
    // Asks where to save; an empty answer saves nothing. Tests put their own in place.
    using SaveChooser = std::function<QString(QWidget *parent)>;

    explicit LineMonitor(LineTrace &trace, QWidget *parent = nullptr);

    LineTraceModel &model() { return *m_model; }
    LineTrace &trace() { return m_trace; }
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }

    // The selected rows, or all shown rows when none is selected, as tab-separated lines.
    void copy();
    // Writes the shown rows with a heading line: CSV for a name ending in .csv, else text.
    // Returns an error text, empty on success.
    QString saveTo(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void save();
    void showCounters();
    void followNewRows();
    QList<int> selectedRows() const;
    QString rowsText(const QList<int> &rows, bool csv) const;

    LineTrace &m_trace;
    LineTraceModel *m_model;
    QLabel *m_counters;
    QCheckBox *m_pause;
    QComboBox *m_filter;
    QTableView *m_table;
    SaveChooser m_chooseSave;
};
