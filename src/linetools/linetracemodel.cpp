/*
 * Presents a LineTrace ring as table rows, two per record: key `number * 2` is the request and
 * `number * 2 + 1` the reply, where number counts every record since the model started and
 * oldestHeld() is the number of the oldest record still in the ring. take counts each new record
 * at once, while a timer's refresh appends rows in batches, drops rows whose records the ring has
 * overwritten and emits countersChanged at most once per batch. Pause stops only the appending,
 * setFilter rebuilds the rows from the records held, and clear hides everything recorded so far by
 * raising m_clearedBefore.
 */
#include "linetracemodel.h"

#include "exchangetexts.h"
#include "framefields.h"
#include "monitortexts.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

namespace {

// Good maps to an invalid colour, but data() asks only for failed records.
QColor failureColour(LineOutcome outcome)
{
    switch (outcome) {
    case LineOutcome::ChecksumError:
        return QColor(0xFF, 0xC8, 0xC8);
    case LineOutcome::NoReply:
        return QColor(0xFF, 0xE4, 0xB0);
    case LineOutcome::ModbusException:
    case LineOutcome::ShortReply:
    case LineOutcome::ForeignReply:
        return QColor(0xE8, 0xD0, 0xFF);
    case LineOutcome::Good:
        break;
    }
    return {};
}

QString seconds(qint64 microseconds)
{
    // The C locale always gives a dot: 1234567 µs becomes "1.234567".
    return QLocale::c().toString(double(microseconds) / 1e6, 'f', 6);
}

QString milliseconds(qint64 microseconds)
{
    // 1234567 µs becomes "1234.6".
    return QLocale::c().toString(double(microseconds) / 1e3, 'f', 1);
}

} // namespace

QString outcomeText(const TraceRecord &record)
{
    switch (record.outcome) {
    case LineOutcome::Good:
        return MonitorTexts::good();
    case LineOutcome::ChecksumError:
        return MonitorTexts::checksumError();
    case LineOutcome::NoReply:
        return MonitorTexts::noReply();
    case LineOutcome::ModbusException:
        return MonitorTexts::exception().arg(record.exceptionCode);
    case LineOutcome::ShortReply:
        return MonitorTexts::shortReply();
    case LineOutcome::ForeignReply:
        return ExchangeTexts::otherDevice(record.foreignAddress);
    }
    return {};
}

LineTraceModel::LineTraceModel(LineTrace &trace, QObject *parent)
    : QAbstractTableModel(parent)
    , m_trace(trace)
    , m_recorded(trace.size())
{
    connect(&m_trace, &LineTrace::recorded, this, &LineTraceModel::take);
    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &LineTraceModel::refresh);
    // Rows are added once per kRefreshMs rather than once per record.
    m_refreshTimer.start();
    // The counters cover every row, those from before the monitor opened too.
    for (int index = 0; index < m_trace.size(); ++index)
        count(m_trace.at(index));
    refresh();
}

void LineTraceModel::take(const TraceRecord &record)
{
    // Only counted here: the rows follow in the next batch.
    ++m_recorded;
    count(record);
}

void LineTraceModel::count(const TraceRecord &record)
{
    ++m_counters.requests;
    // The comparison adds 1 or 0.
    m_counters.checksumErrors += record.outcome == LineOutcome::ChecksumError;
    m_counters.noReplies += record.outcome == LineOutcome::NoReply;
    // Lets refresh emit countersChanged once for a whole batch of records.
    m_countersChanged = true;
}

void LineTraceModel::refresh()
{
    // Dropped first, so nothing below reads a record the ring no longer holds.
    dropRowsLeftByTheRing();
    if (!m_paused) {
        // Starts at the later of the last shown and the oldest held: shown up to 100 with oldest
        // held 120 starts at 120, skipping what the ring lost during a pause.
        appendRows(std::max(m_shownUpTo, oldestHeld()), m_recorded);
        m_shownUpTo = m_recorded;
    }
    if (m_countersChanged) {
        m_countersChanged = false;
        emit countersChanged();
    }
}

void LineTraceModel::dropRowsLeftByTheRing()
{
    const qint64 oldest = oldestHeld();
    const auto kept = std::find_if(m_rows.begin(), m_rows.end(),
                                   [oldest](RowKey key) { return key / 2 >= oldest; });
    const int gone = int(kept - m_rows.begin());
    if (gone == 0)
        return;
    beginRemoveRows({}, 0, gone - 1);
    m_rows.erase(m_rows.begin(), kept);
    endRemoveRows();
}

void LineTraceModel::appendRows(qint64 from, qint64 to)
{
    std::vector<RowKey> added;
    // Records before the last clear stay hidden: with m_clearedBefore 50, a call from 40 starts at
    // 50.
    for (qint64 number = std::max(from, m_clearedBefore); number < to; ++number) {
        if (passes(record(number))) {
            // Each passing record adds its request row and its reply row together.
            added.push_back(number * 2);
            added.push_back(number * 2 + 1);
        }
    }
    if (added.empty())
        return;
    const int first = int(m_rows.size());
    // One insert notice covers the whole batch.
    beginInsertRows({}, first, first + int(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    endInsertRows();
}

void LineTraceModel::setFilter(Filter filter)
{
    beginResetModel();
    m_filter = filter;
    m_rows.clear();
    endResetModel();
    // Rebuilt only up to m_shownUpTo, so records not yet shown still arrive with the next refresh;
    // appendRows keeps hiding what a clear hid.
    appendRows(oldestHeld(), m_shownUpTo);
}

void LineTraceModel::setPaused(bool paused)
{
    m_paused = paused;
    // Resuming shows what arrived during the pause at once, without waiting for the timer.
    if (!paused)
        refresh();
}

void LineTraceModel::clear()
{
    beginResetModel();
    m_rows.clear();
    // Setting both marks to m_recorded makes later batches start after the clear, and the counters
    // restart from zero.
    m_clearedBefore = m_recorded;
    m_shownUpTo = m_recorded;
    endResetModel();
    m_counters = {};
    emit countersChanged();
}

bool LineTraceModel::passes(const TraceRecord &record) const
{
    switch (m_filter) {
    case Filter::All:
        return true;
    case Filter::Failures:
        return record.failed();
    case Filter::Good:
        return record.outcome == LineOutcome::Good;
    case Filter::ChecksumError:
        return record.outcome == LineOutcome::ChecksumError;
    case Filter::NoReply:
        return record.outcome == LineOutcome::NoReply;
    case Filter::ModbusException:
        return record.outcome == LineOutcome::ModbusException;
    case Filter::ShortReply:
        return record.outcome == LineOutcome::ShortReply;
    }
    return false;
}

const TraceRecord &LineTraceModel::record(qint64 number) const
{
    // Turns the record number into a ring index: number 125 with oldest held 120 is index 5.
    return m_trace.at(int(number - oldestHeld()));
}

int LineTraceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LineTraceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant LineTraceModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RowKey key = m_rows[index.row()];
    // Both rows of a record read the same record; odd keys are replies.
    const TraceRecord &shown = record(key / 2);
    switch (role) {
    case Qt::DisplayRole:
        return text(shown, key % 2 == 1, index.column());
    case Qt::BackgroundRole:
        // Both rows of a failed record get the outcome's colour.
        return shown.failed() ? QVariant(QBrush(failureColour(shown.outcome))) : QVariant();
    default:
        return {};
    }
}

namespace {

QString outcomeWithBytes(const TraceRecord &record)
{
    QString text = outcomeText(record);
    if (record.extraBytes > 0)
        text += MonitorTexts::extraBytes().arg(record.extraBytes);
    if (!record.skipped.isEmpty())
        text += MonitorTexts::skippedBytes().arg(
            QString::fromLatin1(record.skipped.toHex(' ')).toUpper());
    return text;
}

} // namespace

QString LineTraceModel::text(const TraceRecord &record, bool reply, int column) const
{
    switch (Column(column)) {
    case Time:
        // The reply's time is when the request was sent plus the round trip.
        return seconds(reply ? record.sentUs + record.roundTripUs : record.sentUs);
    case Direction:
        return reply ? MonitorTexts::kReply : MonitorTexts::kRequest;
    case Bytes:
        return QString::fromLatin1((reply ? record.reply : record.request).toHex(' ')).toUpper();
    case Command:
        return commandName(record.command);
    case Address:
        // Address and parameter fill the request row; value, outcome and round trip fill the reply
        // row.
        return reply ? QString() : decodeFields(record).address;
    case Parameter:
        return reply ? QString() : decodeFields(record).parameter;
    case Value:
        return reply ? decodeFields(record).value : QString();
    case Outcome:
        return reply ? outcomeWithBytes(record) : QString();
    case RoundTrip:
        return reply ? milliseconds(record.roundTripUs) : QString();
    }
    return {};
}

QStringList LineTraceModel::rowTexts(int row) const
{
    QStringList texts;
    // Built through data(), so copied and saved text matches what the table displays.
    for (int column = 0; column < kColumnCount; ++column)
        texts << data(index(row, column)).toString();
    return texts;
}

QVariant LineTraceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return {};
    // The same titles head the exported text in LineMonitor::rowsText.
    return MonitorTexts::columns()[section];
}
