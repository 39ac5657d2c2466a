/*
 * Runs a LineScanner over the given plan and adds each device it reports as a new table row, while
 * the bar follows the scanner's progress signal. Devices go into m_devices in the same order as
 * the rows, so a picked row number indexes that list directly. Stop asks the scanner to end, and
 * its finished signal then fills the bar and shows the device count or the scanner's error.
 * Picking a row, by button or by double-click, stores that device and accepts the dialog.
 */
#include "scandialog.h"

#include "formscale.h"
#include "frames.h"
#include "linespeeds.h"
#include "linetooltexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kDesignWidth = 460;
constexpr int kDesignHeight = 300;
// Index of the protocol heading in the column list below: speed, protocol, address, serial, year.
constexpr int kProtocolColumn = 1;

// A serial number or year the device did not give shows as the unknown text.
QString optionalText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : LineToolTexts::kScanUnknown;
}

} // namespace

ScanDialog::ScanDialog(LineSession &session, const ScanPlan &plan, QWidget *parent)
    : LineWorkDialog(parent)
    , m_scanner(session)
    , m_table(addTable("DeviceTable", {LineToolTexts::scanSpeed(), LineToolTexts::scanProtocol(),
                                       LineToolTexts::scanAddress(), LineToolTexts::scanSerial(),
                                       LineToolTexts::scanYear()}))
    , m_progress(new QProgressBar(this))
    , m_state(new QLabel(LineToolTexts::scanRunning(), this))
    , m_stop(addButton(LineToolTexts::stop(), "StopButton"))
    , m_pick(addButton(LineToolTexts::pick(), "PickButton"))
{
    setWindowTitle(LineToolTexts::scanCaption());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_progress->setObjectName(QStringLiteral("ScanProgress"));
    m_state->setObjectName(QStringLiteral("ScanState"));
    m_pick->setEnabled(false);
    QPushButton *close = addButton(LineToolTexts::close(), "CloseButton");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_pick);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_progress);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    // This runs after the layout is set on the dialog because wholeColumnsWidth reads that
    // layout's margins; the dialog is never narrower than the scaled design width.
    const int width = std::max(FormScale::scaled(kDesignWidth), wholeColumnsWidth());
    resize(FormScale::fittedToScreen(*this, {width, FormScale::scaled(kDesignHeight)}));

    connect(&m_scanner, &LineScanner::found, this, &ScanDialog::addDevice);
    // The scanner's totals replace the range set before start.
    connect(&m_scanner, &LineScanner::progress, this, [this](int done, int total) {
        m_progress->setRange(0, total);
        m_progress->setValue(done);
    });
    connect(&m_scanner, &LineScanner::finished, this, &ScanDialog::endScan);
    connect(m_stop, &QPushButton::clicked, this, &ScanDialog::stopWork);
    connect(m_pick, &QPushButton::clicked, this, &ScanDialog::pick);
    connect(close, &QPushButton::clicked, this, &ScanDialog::reject);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ScanDialog::pick);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_pick->setEnabled(!m_table->selectedItems().isEmpty()); });

    // One step per speed and protocol pair: for example, 8 speeds and 2 protocols give 20.
    m_progress->setRange(0, int(plan.bauds.size() * plan.protocols.size()));
    m_progress->setValue(0);
    setWorking(true);
    m_scanner.start(plan);
}

int ScanDialog::wholeColumnsWidth() const
{
    const QHeaderView *header = m_table->horizontalHeader();
    int columns = 0;
    for (int column = 0; column < m_table->columnCount(); ++column)
        columns += header->sectionSizeHint(column);
    // A protocol's name may be wider than its heading; the other cells are short numbers under
    // long headings.
    const QFontMetrics metrics = m_table->fontMetrics();
    // The wider protocol name plus the header margin on both sides; only the excess over the
    // protocol heading's hint is added. For example, a 90 px name with 4 px margins against a 70
    // px hint adds 28 px.
    const int names = std::max(metrics.horizontalAdvance(LineToolTexts::kNativeProtocol),
                               metrics.horizontalAdvance(LineToolTexts::kModbusProtocol)) +
                      2 * m_table->style()->pixelMetric(QStyle::PM_HeaderMargin);
    columns += std::max(0, names - header->sectionSizeHint(kProtocolColumn));
    const QMargins margins = layout()->contentsMargins();
    // Adds the table frame on both sides, room for a vertical scroll bar and the layout's side
    // margins.
    return columns + m_table->frameWidth() * 2 + m_table->verticalScrollBar()->sizeHint().width() +
           margins.left() + margins.right();
}

ScanPlan ScanDialog::fullPlan()
{
    ScanPlan plan;
    plan.bauds = {kLineSpeeds.begin(), kLineSpeeds.end()};
    plan.protocols = {kProtocolNative, kProtocolModbus};
    return plan;
}

void ScanDialog::stopWork()
{
    // Disabled at once so it cannot be clicked again; the scan ends only when the scanner's
    // finished signal arrives.
    m_stop->setEnabled(false);
    m_scanner.stop();
}

void ScanDialog::addDevice(const FoundDevice &device)
{
    // Appending here before the row is inserted keeps the list index equal to the row number,
    // which pick relies on.
    m_devices << device;
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QStringList cells = {QString::number(device.baud),
                               device.protocol == kProtocolNative ? LineToolTexts::kNativeProtocol
                                                                  : LineToolTexts::kModbusProtocol,
                               QString::number(device.address), optionalText(device.serial),
                               optionalText(device.year)};
    for (int column = 0; column < cells.size(); ++column)
        m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

void ScanDialog::endScan()
{
    m_stop->setEnabled(false);
    // A scan stopped early leaves the bar short of its range.
    m_progress->setValue(m_progress->maximum());
    // An empty scanner error means success, and the done text gets the number of devices found.
    m_state->setText(m_scanner.error().isEmpty() ? LineToolTexts::scanDone().arg(m_devices.size())
                                                 : m_scanner.error());
    emit scanFinished();
    setWorking(false);
}

void ScanDialog::pick()
{
    const int row = m_table->currentRow();
    // With no current row, the dialog stays open.
    if (row < 0)
        return;
    m_picked = m_devices[row];
    accept();
}
