#pragma once

#include "commands.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>

#include <vector>

// Every frame on the line with its outcome, as hex: QT_LOGGING_RULES="pultimo.line.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLine)

// How one transaction ended.
enum class LineOutcome : uint8_t {
    Good,
    ChecksumError,
    NoReply,         // silence, or fewer bytes than the reply has
    ModbusException, // five bytes with the function's high bit set
    ShortReply,      // five ordinary bytes in Modbus mode
};

// One transaction on the line: the request and its reply, or its absence.
struct TraceRecord
{
    qint64 sentUs = 0;      // when the request was written, since the trace began
    qint64 roundTripUs = 0; // from the request written to the reply (or time-out) taken
    TListComand command = TListComand::GetBright;
    bool modbus = false;
    QByteArray request;
    QByteArray reply; // as received: a Modbus frame before its conversion
    LineOutcome outcome = LineOutcome::NoReply;
    uint8_t exceptionCode = 0;
    int extraBytes = 0; // received beyond the reply; without a reply, the bytes that did arrive

    bool failed() const { return outcome != LineOutcome::Good; }
};

// The name of a command as the device documentation writes it ("GetBright").
QString commandName(TListComand command);
// "good", "checksum error", "no reply", "exception 2", "short reply".
QString outcomeName(const TraceRecord &record);
// One line: time, command, request and reply in hex, outcome, round trip.
QString formatRecord(const TraceRecord &record);

// The latest transactions in a ring of bounded size, oldest first. Each is also printed under
// the logging category pultimo.line when that is on, and announced to whoever listens.
class LineTrace : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCapacity = 100000;

    explicit LineTrace(int capacity = kCapacity, QObject *parent = nullptr);

    // Microseconds since the trace began.
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }

    void append(const TraceRecord &record);
    // Takes in every transaction `source` records from now on, on this trace's clock: another
    // exchange lent the same line (a scan, a profile) shows where this line's transactions do.
    void follow(const LineTrace &source);
    int size() const { return int(m_ring.size()); }
    int capacity() const { return m_capacity; }
    // Drops what is kept. 0: nothing is kept, for a program that nothing shows the ring in; the
    // category still prints each transaction and `recorded` still announces it.
    void setCapacity(int capacity);
    const TraceRecord &at(int index) const;

signals:
    void recorded(const TraceRecord &record);

private:
    void keep(const TraceRecord &record);

    std::vector<TraceRecord> m_ring;
    int m_oldest = 0;
    int m_capacity;
    QElapsedTimer m_clock;
};
