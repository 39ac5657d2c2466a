#pragma once

#include <QWidget>

#include <functional>

class LineLender;
class LineTrace;
class LineTraceModel;
class ListenPanel;
class ProgramNotes;
class QPlainTextEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ReadingsView;

// The line monitor window: the transactions on the line as they happen, their counters above
// them, pause, clear, a filter by outcome, copy and saving to a text or CSV file. In its Listen
// mode the window's exchange is stopped and the same shows what another master says on the line,
// with a summary of each unit heard.
class LineMonitor : public QWidget
{
    Q_OBJECT

public:
    // Asks where to save; an empty answer saves nothing. Tests put their own in place.
    using SaveChooser = std::function<QString(QWidget *parent)>;

    explicit LineMonitor(LineTrace &trace, QWidget *parent = nullptr);

    LineTraceModel &model() { return *m_model; }
    LineTrace &trace() { return m_trace; }
    ListenPanel &listenPanel() { return *m_listenPanel; }
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // The window's line, lent for the Listen mode; without it there is no Listen mode.
    void setLender(LineLender *lender);
    // Where a unit chosen in the Listen mode shows its readings.
    void setReadingsView(ReadingsView *view);
    // Shows the program's notes, those so far and each one added.
    void setNotes(const ProgramNotes &notes);
    // Starts or ends the Listen mode; an error text when the line cannot be opened, else empty.
    QString setListening(bool listening);

    // The selected rows, or all shown rows when none is selected, as tab-separated lines.
    void copy();
    // Writes the shown rows with a heading line: CSV for a name ending in .csv, else text.
    // Returns an error text, empty on success.
    QString saveTo(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showModel(LineTraceModel *model);
    void onListenToggled(bool listening);
    void save();
    void showCounters();
    void followNewRows();
    QList<int> selectedRows() const;
    QString rowsText(const QList<int> &rows, bool csv) const;

    LineTrace &m_trace;
    LineTraceModel *m_ownModel;
    ListenPanel *m_listenPanel;
    LineTraceModel *m_listenModel;
    LineTraceModel *m_model; // the one shown
    LineLender *m_lender = nullptr;
    QPushButton *m_listen;
    QLabel *m_counters;
    QCheckBox *m_pause;
    QComboBox *m_filter;
    QTableView *m_table;
    QPlainTextEdit *m_notes;
    SaveChooser m_chooseSave;
};
