/*
 * Lets an operator choose a plan, a report and an optional profile, then drives a CommissioningRun
 * on the lent LineSession and mirrors its progress. readPlanFiles reads the profile and the plan
 * in two cases: when the plan path is confirmed, to preview the rows, and when Start is pressed.
 * start then builds m_run, wires its signals in connectRun and starts it with the report path. The
 * run's signals select the current row, colour finished rows, enable Retry and Skip after a
 * failure, and at the end restore the buttons and link the report's folder.
 */
#include "commissioningdialog.h"

#include "filefolder.h"
#include "formscale.h"
#include "linesession.h"
#include "linetooltexts.h"
#include "modbus.h"
#include "profilestorage.h"
#include "scandialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

namespace Texts = LineToolTexts;

// Read from a step away.
constexpr int kStepFontPoints = 20;
// Backgrounds that showRecord gives to every cell of a finished unit's row, chosen by record.ok().
const QColor kOkColour(0xC8, 0xF0, 0xC8);
const QColor kFailedColour(0xF8, 0xC0, 0xC0);
// Column order of the table. It must match the headings passed to addTable, because showPlan fills
// cells in this order and showRecord indexes them by these values.
enum Column { RowColumn, AddressColumn, SerialColumn, YearColumn, ResultColumn, ReasonColumn };

// An absent serial or year shows as an empty cell, not as 0.
QString optionalText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

CommissioningDialog::CommissioningDialog(LineSession &session, QWidget *parent)
    : LineWorkDialog(parent)
    , m_session(session)
    , m_scan(new QCheckBox(Texts::commissionScan(), this))
    , m_table(addTable("PlanTable",
                       {Texts::commissionRow(), Texts::scanAddress(), Texts::scanSerial(),
                        Texts::scanYear(), Texts::profileState(), Texts::commissionReason()}))
    , m_step(new QLabel(this))
    , m_folder(new QLabel(this))
    , m_start(addButton(Texts::commissionStart(), "StartButton"))
    , m_stop(addButton(Texts::stop(), "StopButton"))
    , m_retry(addButton(Texts::commissionRetry(), "RetryButton"))
    , m_skip(addButton(Texts::commissionSkip(), "SkipButton"))
{
    setWindowTitle(Texts::commissionCaption());
    auto *files = new QGridLayout;
    m_planEdit =
        addFileRow(files, {Texts::commissionPlanLabel(), Texts::commissionPlan(), "Plan"}, [this] {
            return QFileDialog::getOpenFileName(this, Texts::commissionCaption(), {},
                                                Texts::commissionPlanFilter());
        });
    // An existing report name is accepted without a prompt. A name typed without an extension gets
    // .csv, so report becomes report.csv.
    m_reportEdit = addFileRow(
        files, {Texts::commissionReportLabel(), Texts::commissionReport(), "Report"}, [this] {
            return FileFolder::withSuffix(
                QFileDialog::getSaveFileName(this, Texts::commissionCaption(), {},
                                             Texts::commissionReportFilter(), nullptr,
                                             QFileDialog::DontConfirmOverwrite),
                QStringLiteral("csv"));
        });
    m_profileEdit = addFileRow(
        files, {Texts::commissionProfileLabel(), Texts::commissionProfile(), "Profile"}, [this] {
            return QFileDialog::getOpenFileName(this, Texts::commissionCaption(), {},
                                                Texts::profileFilter());
        });
    // The plan's rows show as soon as it is chosen, before the run.
    connect(m_planEdit, &QLineEdit::editingFinished, this, &CommissioningDialog::previewPlan);
    m_scan->setObjectName(QStringLiteral("ScanCheck"));
    m_step->setObjectName(QStringLiteral("StepLabel"));
    QFont big = m_step->font();
    big.setPointSize(kStepFontPoints);
    big.setBold(true);
    m_step->setFont(big);
    m_step->setWordWrap(true);
    m_folder->setObjectName(QStringLiteral("FolderLabel"));
    m_folder->setOpenExternalLinks(true);
    QPushButton *close = addButton(Texts::close(), "CloseButton");

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_start, m_stop, m_retry, m_skip})
        buttons->addWidget(button);
    // The stretch sets Close apart at the right, away from the run's buttons.
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(m_scan);
    layout->addWidget(m_table);
    layout->addWidget(m_step);
    layout->addWidget(m_folder);
    layout->addLayout(buttons);
    // Designed at 9 points: its table's headings grow with a larger font.
    FormScale::resizeWithinScreen(*this, QSize(640, 480));

    connect(m_start, &QPushButton::clicked, this, &CommissioningDialog::start);
    connect(m_stop, &QPushButton::clicked, this, &CommissioningDialog::stopWork);
    connect(close, &QPushButton::clicked, this, &CommissioningDialog::reject);
    // Until a run exists, only Start, Close and the file rows act: Stop is off, and
    // setDeciding(false) turns Retry and Skip off.
    m_stop->setEnabled(false);
    setDeciding(false);
}

// Each call appends one grid row, because rowCount grows by one, so the rows come out in call
// order. A prefix such as "Plan" names the widgets PlanLabel, PlanEdit and PlanButton. The lambda
// holds its own copy of choose, so it outlives the caller's temporary.
QLineEdit *CommissioningDialog::addFileRow(QGridLayout *grid, const FileRow &names,
                                           const std::function<QString()> &choose)
{
    auto *label = new QLabel(names.label, this);
    auto *edit = new QLineEdit(this);
    label->setBuddy(edit);
    const QLatin1String name(names.objectName);
    label->setObjectName(name + QStringLiteral("Label"));
    edit->setObjectName(name + QStringLiteral("Edit"));
    QPushButton *browse = addButton(names.button, "");
    browse->setObjectName(name + QStringLiteral("Button"));
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    connect(browse, &QPushButton::clicked, this, [edit, choose] {
        const QString path = choose();
        // A cancelled dialog returns an empty name and leaves the typed path as it was.
        if (path.isEmpty())
            return;
        edit->setText(path);
        // As if typed and confirmed.
        emit edit->editingFinished();
    });
    return edit;
}

// With the scan box checked, every speed and protocol of ScanDialog::fullPlan is used. Otherwise
// only the port's current baud rate is used, in both protocols.
ScanPlan CommissioningDialog::lookPlan() const
{
    if (m_scan->isChecked())
        return ScanDialog::fullPlan();
    ScanPlan plan;
    // As the discovery looks: at the line's speed, in either protocol.
    plan.bauds = {m_session.port().baudRate()};
    plan.protocols = {kProtocolNative, kProtocolModbus};
    return plan;
}

// The profile is read first because the plan's limits carry it as the default profile; then the
// required plan is read. Every failure is written to the step label and returns nullopt, so
// callers only check the result. When Modbus may be spoken, the highest address drops to
// kLastModbusSlave; otherwise PlanLimits keeps its own default.
std::optional<CommissioningPlan> CommissioningDialog::readPlanFiles()
{
    PlanLimits limits;
    // A look without a scan expects the line's protocol (see the command line's plan).
    const bool modbus = m_scan->isChecked() ? lookPlan().protocols.contains(kProtocolModbus)
                                            : m_session.data().ProtocolMode == kProtocolModbus;
    if (modbus)
        limits.highestAddress = kLastModbusSlave;
    const QString profilePath = m_profileEdit->text().trimmed();
    if (!profilePath.isEmpty()) {
        const ProfileParse profile = readProfileFile(profilePath);
        if (!profile.profile) {
            m_step->setText(profile.error);
            return std::nullopt;
        }
        limits.defaultProfile = profile.profile;
        limits.defaultProfilePath = profilePath;
    }
    const QString planPath = m_planEdit->text().trimmed();
    if (planPath.isEmpty()) {
        m_step->setText(Texts::commissionNoPlan());
        return std::nullopt;
    }
    const PlanParse parse = readPlan(planPath, limits);
    // The parse error is shown only when there is no plan; the parsed plan is returned as it is.
    if (!parse.plan)
        m_step->setText(parse.error);
    return parse.plan;
}

// Ignored while a run works, so the table that the run updates is not replaced. An empty plan path
// clears the table and the label with no message, whereas start reports a missing plan.
void CommissioningDialog::previewPlan()
{
    if (isWorking())
        return;
    m_step->clear();
    m_table->setRowCount(0);
    if (m_planEdit->text().trimmed().isEmpty())
        return;
    if (const std::optional<CommissioningPlan> plan = readPlanFiles())
        showPlan(*plan);
}

// The steps run in order. The files are checked and a report path is required before any run
// exists. The plan's rows are built before the run starts, so showRecord finds their items.
// Signals are connected before start(), so none is lost. If start() fails, the run is dropped and
// the buttons stay as they were.
void CommissioningDialog::start()
{
    m_folder->clear();
    m_stopped = false;
    const std::optional<CommissioningPlan> plan = readPlanFiles();
    if (!plan)
        return;
    const QString report = m_reportEdit->text().trimmed();
    if (report.isEmpty()) {
        m_step->setText(Texts::commissionNoReport());
        return;
    }
    showPlan(*plan);
    m_run = std::make_unique<CommissioningRun>(m_session, *plan,
                                               CommissioningOptions{lookPlan(), true, false});
    connectRun();
    if (const auto error = m_run->start(report)) {
        m_run.reset();
        m_step->setText(*error);
        return;
    }
    // Records the report already holds just after start() came with no unitFinished, so they are
    // shown here.
    for (const UnitRecord &record : m_run->report().records())
        showRecord(record);
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    setWorking(true);
}

// Every connection here has m_run as its sender or context. When the next start() replaces the
// run, they go with it, and Retry and Skip never get two handlers.
void CommissioningDialog::connectRun()
{
    connect(m_run.get(), &CommissioningRun::stepChanged, this, &CommissioningDialog::showStep);
    connect(m_run.get(), &CommissioningRun::alreadyDone, this,
            [this](int serial) { m_step->setText(Texts::commissionAlreadyDone().arg(serial)); });
    connect(m_run.get(), &CommissioningRun::unitFinished, this, &CommissioningDialog::showRecord);
    connect(m_run.get(), &CommissioningRun::failed, this, &CommissioningDialog::showFailure);
    connect(m_run.get(), &CommissioningRun::finished, this, &CommissioningDialog::showEnd);
    connect(m_retry, &QPushButton::clicked, m_run.get(), [this] {
        setDeciding(false);
        m_run->retry();
    });
    connect(m_skip, &QPushButton::clicked, m_run.get(), [this] {
        setDeciding(false);
        m_run->skip();
    });
}

// Each row goes to table row row.number - 1, so plan rows are taken as numbered from 1 in order:
// number 3 fills row 2. The result and reason cells are created empty so that showRecord can set
// their text.
void CommissioningDialog::showPlan(const CommissioningPlan &plan)
{
    m_table->setRowCount(0);
    for (const PlanRow &row : plan.rows) {
        m_table->insertRow(m_table->rowCount());
        const QStringList cells = {QString::number(row.number),
                                   QString::number(row.address),
                                   optionalText(row.serial),
                                   optionalText(row.year),
                                   QString(),
                                   QString()};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row.number - 1, column, new QTableWidgetItem(cells[column]));
    }
}

// A record whose row is outside the table is ignored. For record.row 3, the serial, year, result
// and reason cells of table row 2 are overwritten, and all six cells take the pass or fail colour.
void CommissioningDialog::showRecord(const UnitRecord &record)
{
    const int row = record.row - 1;
    if (row < 0 || row >= m_table->rowCount())
        return;
    m_table->item(row, SerialColumn)->setText(optionalText(record.serial));
    m_table->item(row, YearColumn)->setText(optionalText(record.year));
    m_table->item(row, ResultColumn)->setText(resultText(record.result));
    m_table->item(row, ReasonColumn)->setText(record.differences.join(QStringLiteral("; ")));
    for (int column = 0; column < m_table->columnCount(); ++column)
        m_table->item(row, column)->setBackground(record.ok() ? kOkColour : kFailedColour);
}

// Nothing happens when the run has no current row. Otherwise its table row is selected, and the
// label names the row, plus its address for the waiting, address and verifying steps.
void CommissioningDialog::showStep(CommissioningStep step)
{
    const PlanRow *planRow = m_run->currentRow();
    if (!planRow)
        return;
    const int row = planRow->number;
    const int address = planRow->address;
    m_table->selectRow(row - 1);
    switch (step) {
    case CommissioningStep::Waiting:
        m_step->setText(Texts::commissionWaiting().arg(row).arg(address));
        break;
    case CommissioningStep::WritingProfile:
        m_step->setText(Texts::commissionWritingProfile().arg(row));
        break;
    case CommissioningStep::WritingIdentity:
        m_step->setText(Texts::commissionWritingIdentity().arg(row));
        break;
    case CommissioningStep::WritingAddress:
        m_step->setText(Texts::commissionWritingAddress().arg(row).arg(address));
        break;
    case CommissioningStep::Verifying:
        m_step->setText(Texts::commissionVerifying().arg(row).arg(address));
        break;
    }
}

// Retry and Skip stay enabled until one of them is pressed; each handler disables both before it
// calls the run.
void CommissioningDialog::showFailure(const UnitRecord &record)
{
    m_step->setText(Texts::commissionFailed().arg(record.row).arg(resultText(record.result)));
    setDeciding(true);
}

void CommissioningDialog::setDeciding(bool deciding)
{
    m_retry->setEnabled(deciding);
    m_skip->setEnabled(deciding);
}

// m_stopped is set only when a run exists, so that endText reports an operator's stop once
// finished arrives.
void CommissioningDialog::stopWork()
{
    m_stop->setEnabled(false);
    setDeciding(false);
    if (m_run) {
        m_stopped = true;
        m_run->stop();
    }
}

// The link's href is the folder as a fully encoded file URL, while its text is the native path
// HTML-escaped, so a folder with spaces or an ampersand reads as written and still opens.
void CommissioningDialog::showEnd()
{
    m_stop->setEnabled(false);
    setDeciding(false);
    m_start->setEnabled(true);
    m_step->setText(endText());
    const QString folder = QFileInfo(m_run->report().path()).absolutePath();
    const QString link = QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded),
                                  QDir::toNativeSeparators(folder).toHtmlEscaped());
    m_folder->setText(Texts::commissionReportFolder().arg(link));
    setWorking(false);
}

// A run error comes before an operator's stop, and a stop comes before the count, which gives the
// rows that passed out of all plan rows.
QString CommissioningDialog::endText() const
{
    if (!m_run->error().isEmpty())
        return m_run->error();
    if (m_stopped)
        return Texts::commissionStopped();
    return Texts::commissionDone().arg(m_run->rowsOk()).arg(m_run->plan().rows.size());
}
