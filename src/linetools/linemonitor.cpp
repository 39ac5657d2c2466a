/*
 * Builds the line monitor window around two LineTraceModel instances, one over the program's own
 * trace and one over the ListenPanel's trace, and `m_model` names the one the table shows. Pause
 * and filter go to both models, so switching modes keeps them, while clear, copy, save and the
 * counters act on the shown model only. Listen mode runs from the checkable button through
 * onListenToggled into setListening, which takes the line with LineLender::lendForListening,
 * starts the panel and swaps the model; leaving stops the panel, gives the line back and swaps
 * again. Closing the window unchecks the button, so the line goes back by the same path.
 */
#include "linemonitor.h"

#include "filefolder.h"
#include "formscale.h"
#include "linelender.h"
#include "linetracemodel.h"
#include "listenpanel.h"
#include "monitortexts.h"
#include "outputfile.h"
#include "programnotes.h"
#include "readingscsv.h"
#include "serialport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Starting size handed to FormScale::resizeWithinScreen.
constexpr QSize kInitialSize(1100, 520);
// Least width of the Direction, Address and Parameter columns; kBytesColumn sets the Bytes column,
// and half of it (125) sets Outcome.
constexpr int kNarrowColumn = 70;
constexpr int kBytesColumn = 250;
// Height of the notes pane, in text lines.
constexpr int kNoteLines = 3;

// Default SaveChooser: the dialog opens in FileFolder::start() and its answer goes through
// FileFolder::remember before it is returned. A cancelled dialog yields an empty path, and save()
// then writes nothing.
QString chooseSaveFile(QWidget *parent)
{
    return FileFolder::remember(QFileDialog::getSaveFileName(
        parent, MonitorTexts::exportCaption(), FileFolder::start(), MonitorTexts::exportFilters()));
}

} // namespace

// m_listenPanel is declared, and so built, before m_listenModel, which needs the panel's trace.
// The table starts on the own model.
LineMonitor::LineMonitor(LineTrace &trace, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_trace(trace)
    , m_ownModel(new LineTraceModel(trace, this))
    , m_listenPanel(new ListenPanel)
    , m_listenModel(new LineTraceModel(m_listenPanel->trace(), this))
    , m_model(m_ownModel)
    , m_listen(new QPushButton(MonitorTexts::listen()))
    , m_counters(new QLabel)
    , m_pause(new QCheckBox(MonitorTexts::pause()))
    , m_filter(new QComboBox)
    , m_table(new QTableView)
    , m_notes(new QPlainTextEdit)
    , m_chooseSave(chooseSaveFile)
{
    setObjectName(QStringLiteral("LineMonitor"));
    setWindowTitle(MonitorTexts::monitorTitle());
    FormScale::resizeWithinScreen(*this, kInitialSize);
    m_counters->setObjectName(QStringLiteral("counters"));
    m_counters->setWordWrap(true);
    m_pause->setObjectName(QStringLiteral("pause"));
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->addItems(MonitorTexts::filters());
    m_table->setObjectName(QStringLiteral("records"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    // The row height is also the unit that followNewRows measures its distance from the bottom in.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Narrow, but never narrower than the column's title.
    for (int column :
         {LineTraceModel::Direction, LineTraceModel::Address, LineTraceModel::Parameter}) {
        m_table->resizeColumnToContents(column);
        // A title 40 px wide gives the column 70; a title 90 px wide keeps 90.
        m_table->setColumnWidth(column, std::max(kNarrowColumn, m_table->columnWidth(column)));
    }
    m_table->setColumnWidth(LineTraceModel::Bytes, kBytesColumn);
    m_table->setColumnWidth(LineTraceModel::Outcome, kBytesColumn / 2);

    // Below the transactions, apart from them: copying and saving take the transactions only.
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setReadOnly(true);
    // Caps the pane at ProgramNotes::kKept blocks, so the oldest lines drop out as new ones
    // arrive.
    m_notes->setMaximumBlockCount(ProgramNotes::kKept);
    m_notes->setPlaceholderText(MonitorTexts::notesPlaceholder());
    // Exactly three lines plus the frame and document margin on both sides; with line spacing 16,
    // frame 1 and margin 4 that is 48 + 10 = 58.
    m_notes->setFixedHeight(
        kNoteLines * m_notes->fontMetrics().lineSpacing() +
        2 * (m_notes->frameWidth() + int(m_notes->document()->documentMargin())));

    m_listen->setObjectName(QStringLiteral("listen"));
    m_listen->setCheckable(true);
    // Stays disabled until setLender supplies a lender.
    m_listen->setEnabled(false);
    m_listen->setToolTip(MonitorTexts::listenHint());
    // Shown only while the listen model is; showModel switches it.
    m_listenPanel->hide();

    auto *clear = new QPushButton(MonitorTexts::clear());
    clear->setObjectName(QStringLiteral("clear"));
    auto *copyButton = new QPushButton(MonitorTexts::copy());
    copyButton->setObjectName(QStringLiteral("copy"));
    auto *saveButton = new QPushButton(MonitorTexts::exportButton());
    saveButton->setObjectName(QStringLiteral("save"));

    // Two rows, so that a large font on a small screen still leaves the window within it.
    auto *view = new QHBoxLayout;
    view->addWidget(m_pause);
    view->addWidget(m_filter);
    view->addStretch();
    view->addWidget(m_listen);
    auto *records = new QHBoxLayout;
    records->addWidget(clear);
    records->addWidget(copyButton);
    records->addWidget(saveButton);
    records->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_counters);
    layout->addLayout(view);
    layout->addLayout(records);
    // When the panel is visible, the table gets three parts of the spare height to the panel's
    // one.
    layout->addWidget(m_table, 3);
    layout->addWidget(m_listenPanel, 1);
    layout->addWidget(m_notes);

    // Both models follow the checkbox, so the model not shown is already in the same state when
    // the operator switches.
    connect(m_pause, &QCheckBox::toggled, this, [this](bool paused) {
        m_ownModel->setPaused(paused);
        m_listenModel->setPaused(paused);
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        // Only the shown model is emptied; in Listen mode the panel's own summary of units is
        // emptied along with it.
        m_model->clear();
        if (m_model == m_listenModel)
            m_listenPanel->clear();
    });
    // The combo's index is cast straight to Filter, so the order of MonitorTexts::filters() must
    // match the Filter enum.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_ownModel->setFilter(LineTraceModel::Filter(index));
        m_listenModel->setFilter(LineTraceModel::Filter(index));
    });
    connect(copyButton, &QPushButton::clicked, this, &LineMonitor::copy);
    connect(saveButton, &QPushButton::clicked, this, &LineMonitor::save);
    connect(m_listen, &QPushButton::toggled, this, &LineMonitor::onListenToggled);
    // The panel lost the line: unchecking runs onListenToggled(false), which stops the panel and
    // gives the line back, before the box says why.
    connect(m_listenPanel, &ListenPanel::lost, this, [this](const QString &text) {
        m_listen->setChecked(false);
        QMessageBox::critical(this, windowTitle(), text);
    });
    // Both models stay connected and keep counting, but only the shown one updates the label and
    // the scrolling.
    for (LineTraceModel *model : {m_ownModel, m_listenModel}) {
        connect(model, &LineTraceModel::countersChanged, this, [this, model] {
            if (model == m_model)
                showCounters();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, model] {
            if (model == m_model)
                followNewRows();
        });
    }
    showCounters();
}

void LineMonitor::setLender(LineLender *lender)
{
    m_lender = lender;
    // The button is usable exactly when a lender is set.
    m_listen->setEnabled(lender != nullptr);
}

void LineMonitor::setNotes(const ProgramNotes &notes)
{
    // Earlier notes go in first, then the connection carries each later one; the receiver is the
    // pane, so the connection ends with it.
    for (const QString &line : notes.lines())
        m_notes->appendPlainText(line);
    connect(&notes, &ProgramNotes::added, m_notes, &QPlainTextEdit::appendPlainText);
}

void LineMonitor::setReadingsView(ReadingsView *view)
{
    m_listenPanel->setReadingsView(view);
}

QString LineMonitor::setListening(bool listening)
{
    // Asking for the mode already in force, or having no lender, does nothing and reports no
    // error, so the button stays as the operator set it.
    if (!m_lender || listening == (m_model == m_listenModel))
        return {};
    if (!listening) {
        // The panel lets go of the port before giveBack reopens the window's port on it.
        m_listenPanel->stop();
        m_lender->giveBack();
        showModel(m_ownModel);
        return {};
    }
    // The window's exchange is halted and its port closed before the panel opens the same port.
    const LineSettings line = m_lender->lendForListening();
    try {
        m_listenPanel->start(line.portName, line.baud);
    } catch (const PortError &error) {
        // The window's port stays closed: it would not open either, and say so in a second box.
        return error.text();
    }
    showModel(m_listenModel);
    return {};
}

void LineMonitor::onListenToggled(bool listening)
{
    // Empty means the mode changed, or nothing had to change.
    const QString failure = setListening(listening);
    if (failure.isEmpty())
        return;
    // Blocked so that unchecking does not come back here as a request to leave Listen mode.
    const QSignalBlocker quiet(m_listen);
    m_listen->setChecked(false);
    QMessageBox::critical(this, windowTitle(), failure);
}

void LineMonitor::showModel(LineTraceModel *model)
{
    // m_model is set before the table gets the model, so the rowsInserted and countersChanged
    // handlers already treat it as the shown one.
    m_model = model;
    m_table->setModel(model);
    m_listenPanel->setVisible(model == m_listenModel);
    showCounters();
}

void LineMonitor::closeEvent(QCloseEvent *event)
{
    // The window's exchange gets its line back with the monitor closed.
    m_listen->setChecked(false);
    QWidget::closeEvent(event);
}

void LineMonitor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened while the line runs: the latest rows are what the operator came for.
    m_table->scrollToBottom();
}

void LineMonitor::showCounters()
{
    // The counters fill the three placeholders in order: requests, checksum errors, no replies.
    const LineTraceModel::Counters counters = m_model->counters();
    m_counters->setText(MonitorTexts::counters()
                            .arg(counters.requests)
                            .arg(counters.checksumErrors)
                            .arg(counters.noReplies));
}

void LineMonitor::followNewRows()
{
    // Only an operator who is not reading older rows is taken along.
    const QScrollBar *bar = m_table->verticalScrollBar();
    // Follows only within four rows of the bottom: with a row height of 20 and a maximum of 1000,
    // a value of 920 or more scrolls.
    if (bar->value() >= bar->maximum() - m_table->verticalHeader()->defaultSectionSize() * 4)
        m_table->scrollToBottom();
}

QList<int> LineMonitor::selectedRows() const
{
    // Sorted because selectedRows() lists rows in the order they were selected, not by position.
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // No selection means all rows the shown model holds.
    if (rows.isEmpty()) {
        for (int row = 0; row < m_model->rowCount(); ++row)
            rows << row;
    }
    return rows;
}

QString LineMonitor::rowsText(const QList<int> &rows, bool csv) const
{
    // Tab-separated for the clipboard and plain files; for CSV each field goes through csvField
    // and the fields are joined with commas.
    const auto line = [csv](const QStringList &fields) {
        if (!csv)
            return fields.join(u'\t');
        QStringList quoted;
        for (const QString &field : fields)
            quoted << csvField(field);
        return quoted.join(u',');
    };
    // The heading uses the same column titles as the table header.
    QString text = line(MonitorTexts::columns()) + u'\n';
    for (int row : rows)
        text += line(m_model->rowTexts(row)) + u'\n';
    return text;
}

void LineMonitor::copy()
{
    QApplication::clipboard()->setText(rowsText(selectedRows(), false));
}

QString LineMonitor::saveTo(const QString &path)
{
    // Up to the latest record, not the latest batch.
    m_model->refresh();
    // Every row of the shown model, whatever is selected.
    QList<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row)
        rows << row;
    // Both "log.csv" and "LOG.CSV" give CSV; any other name, such as "log.txt", gives
    // tab-separated text.
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    // The text is written as UTF-8; an answer from OutputFile::write is its reason for failing,
    // and it is put into the returned message.
    if (auto why = OutputFile::write(path, rowsText(rows, csv).toUtf8()))
        return MonitorTexts::writeFailed().arg(path, *why);
    return {};
}

void LineMonitor::save()
{
    // Goes through m_chooseSave, which tests may replace.
    const QString path = m_chooseSave(this);
    if (path.isEmpty())
        return;
    const QString failure = saveTo(path);
    if (!failure.isEmpty())
        QMessageBox::critical(this, windowTitle(), failure);
}
