/*
 * Shows a passive listener's view of the line. Each exchange the listener hears is re-dated onto
 * this panel's own trace clock, appended to that trace, and folded into a unit summary. The units
 * table is then redrawn from the summary. Stray bytes and notices replace the label's text below
 * the table. Selecting a row finds the unit at that position in the summary and copies its
 * readings onto the readings view, if one was set.
 */
#include "listenpanel.h"

#include "exchangeview.h"
#include "listentexts.h"
#include "monitortexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum UnitColumn { Address, Protocol, Requests, Replies, Failures, LastValues };

// Joins each asked/value pair in order as "asked: value" with "; " between them, so pairs
// ("a","1") and ("b","2") give "a: 1; b: 2". No pairs give an empty text.
QString lastValues(const UnitSummary::Unit &unit)
{
    QStringList values;
    for (const auto &[asked, value] : unit.lastValues)
        values << asked + QStringLiteral(": ") + value;
    return values.join(QStringLiteral("; "));
}

} // namespace

ListenPanel::ListenPanel(QWidget *parent)
    : QWidget(parent)
    , m_units(new QTableWidget(0, int(MonitorTexts::unitColumns().size())))
    , m_told(new QLabel)
{
    setObjectName(QStringLiteral("listenPanel"));
    m_units->setObjectName(QStringLiteral("units"));
    m_units->setHorizontalHeaderLabels(MonitorTexts::unitColumns());
    m_units->setToolTip(MonitorTexts::unitsHint());
    m_units->verticalHeader()->hide();
    m_units->horizontalHeader()->setStretchLastSection(true);
    m_units->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_units->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_units->setSelectionMode(QAbstractItemView::SingleSelection);
    m_told->setObjectName(QStringLiteral("told"));
    m_told->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_units);
    layout->addWidget(m_told);

    connect(&m_listener, &LineListener::heard, this, &ListenPanel::take);
    connect(&m_listener, &LineListener::stray, this,
            [this](const StrayBytes &bytes) { m_told->setText(ListenTexts::stray(bytes)); });
    connect(&m_listener, &LineListener::notice, this,
            [this](ListenNotice notice) { m_told->setText(ListenTexts::notice(notice)); });
    connect(&m_listener, &LineListener::lost, this, &ListenPanel::lost);
    connect(m_units, &QTableWidget::itemSelectionChanged, this, &ListenPanel::showChosenUnit);
}

void ListenPanel::start(const QString &portName, qint32 baudRate)
{
    m_told->clear();
    m_listener.start(portName, baudRate, ListenProtocol::Auto);
}

void ListenPanel::stop()
{
    m_listener.stop();
}

void ListenPanel::take(const HeardExchange &heard)
{
    // The send time is worked back from now, so a round trip of 40 000 at a trace time of 5 000
    // 000 dates the request at 4 960 000.
    TraceRecord record = heard.record;
    // On the trace's clock, as the window's own transactions are.
    record.sentUs = m_trace.nowUs() - record.roundTripUs;
    m_trace.append(record);
    m_summary.take(heard);
    showUnits();
}

void ListenPanel::clear()
{
    // Only the summary, the table and the label are emptied; the exchanges already appended stay
    // in the trace.
    m_summary.clear();
    m_units->setRowCount(0);
    m_told->clear();
}

void ListenPanel::showUnits()
{
    const auto &units = m_summary.units();
    // Rows are filled in the summary's iteration order, so row i is the i-th unit; showChosenUnit
    // depends on this to map a selected row back to its unit.
    m_units->setRowCount(int(units.size()));
    int row = 0;
    for (const auto &[key, unit] : units) {
        const QStringList texts = {QString::number(key.address),
                                   key.modbus ? QStringLiteral("MB") : QStringLiteral("KS"),
                                   QString::number(unit.requests),
                                   QString::number(unit.replies),
                                   QString::number(unit.failures),
                                   lastValues(unit)};
        for (int column = 0; column < texts.size(); ++column) {
            QTableWidgetItem *item = m_units->item(row, column);
            // An item is created only for a row added since the last redraw; rows already there
            // just get new text.
            if (!item) {
                item = new QTableWidgetItem;
                m_units->setItem(row, column, item);
            }
            item->setText(texts[column]);
        }
        ++row;
    }
    // Re-shows the chosen unit so its digits follow the exchange just heard.
    showChosenUnit();
}

void ListenPanel::showChosenUnit()
{
    const QList<QTableWidgetItem *> chosen = m_units->selectedItems();
    // With no readings view or no selection nothing changes, and the digits keep what they last
    // showed.
    if (!m_readings || chosen.isEmpty())
        return;
    auto unit = m_summary.units().begin();
    // Steps through the summary to the selected row's position, matching the order in which
    // showUnits filled the rows.
    std::advance(unit, chosen.first()->row());
    const UnitSummary::Unit &heard = unit->second;
    // Parameters are numbered from 1, while readings and decimal codes are indexed from 0; a
    // parameter with no reading is blanked.
    for (int param = 1; param <= UnitSummary::Unit::kParameters; ++param) {
        const auto &reading = heard.readings[std::size_t(param - 1)];
        if (reading)
            m_readings->ShowReading(param, uint8_t(heard.decimalCodes[std::size_t(param - 1)]),
                                    *reading);
        else
            m_readings->ClearReading(param);
    }
}
