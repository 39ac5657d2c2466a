#pragma once

#include "linetrace.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <deque>

// The line trace as a table: each transaction is two rows, the request and its reply. Rows follow
// the trace's ring (no copies of the frames), are added in batches a few times a second so that a
// fast line costs the exchange next to nothing, and go when the ring drops their transaction.
class LineTraceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Time, Direction, Bytes, Command, Address, Parameter, Value, Outcome, RoundTrip };
    static constexpr int kColumnCount = RoundTrip + 1;
    // Which transactions are shown, in the order of the filter box.
    enum class Filter { All, Failures, Good, ChecksumError, NoReply, ModbusException, ShortReply };
    static constexpr int kRefreshMs = 100;

    struct Counters
    {
        int requests = 0;
        int checksumErrors = 0;
        int noReplies = 0;
    };

    explicit LineTraceModel(LineTrace &trace, QObject *parent = nullptr);

    void setFilter(Filter filter);
    // While paused no rows are added; on resume those recorded meanwhile appear, as far as the
    // ring still holds them.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // Forgets the rows and counters so far; the trace itself keeps its records.
    void clear();
    // Brings the rows up to the trace now instead of at the next batch.
    void refresh();

    // Transactions the ring held when the model was made and those since, up to a clear, whether
    // shown or not.
    Counters counters() const { return m_counters; }
    // The shown texts of a row, column by column.
    QStringList rowTexts(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void countersChanged();

private:
    // A row is a transaction's number in the trace, doubled, plus 1 for its reply.
    using RowKey = qint64;

    void take(const TraceRecord &record);
    void count(const TraceRecord &record);
    bool passes(const TraceRecord &record) const;
    qint64 oldestHeld() const { return m_recorded - m_trace.size(); }
    const TraceRecord &record(qint64 number) const;
    void dropRowsLeftByTheRing();
    void appendRows(qint64 from, qint64 to);
    QString text(const TraceRecord &record, bool reply, int column) const;

    LineTrace &m_trace;
    std::deque<RowKey> m_rows;
    qint64 m_recorded = 0; // transactions the trace has had since the model was made
    qint64 m_shownUpTo = 0;
    qint64 m_clearedBefore = 0;
    Filter m_filter = Filter::All;
    bool m_paused = false;
    bool m_countersChanged = false;
    Counters m_counters;
    QTimer m_refreshTimer;
};

// The operator's name of a transaction's outcome ("ошибка CRC").
QString outcomeText(const TraceRecord &record);
