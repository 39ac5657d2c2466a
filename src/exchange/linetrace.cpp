/*
 * Turns each transaction record into one debug line on the "pultimo.line" category, and keeps the
 * latest records in a ring of fixed capacity. A trace can follow another trace: it keeps what the
 * other records, without printing it again. Every kept record is passed on through the recorded
 * signal.
 */
#include "linetrace.h"

#include <QStringList>

Q_LOGGING_CATEGORY(lcLine, "pultimo.line", QtWarningMsg)

QString commandName(TListComand command)
{
    static const char *const kNames[kCommandCount] = {
        "SetPar",
        "GetPar",
        "SetMode",
        "GetMode",
        "GetVal",
        "SetBright",
        "GetBright",
        "SetAdr",
        "GetAdr",
        "SetInfo",
        "GetInfo",
        "SetUst1",
        "GetUst1",
        "SetUst2",
        "GetUst2",
        "GetYear",
        "SetYear",
        "SetNumberOfProduce",
        "GetNumberOfProduce",
        "SetYearMB",
        "GetTypeProt",
        "SetTypeProt",
        "SetSpeed",
        "GetSpeed",
        "SetSpeed2",
    };
    // The command's enum value indexes the table, so the names must stand in TListComand's order.
    return QString::fromLatin1(kNames[int(command)]);
}

QString outcomeName(const TraceRecord &record)
{
    switch (record.outcome) {
    case LineOutcome::Good:
        return QStringLiteral("good");
    case LineOutcome::ChecksumError:
        return QStringLiteral("checksum error");
    case LineOutcome::NoReply:
        return QStringLiteral("no reply");
    case LineOutcome::ModbusException:
        return QStringLiteral("exception %1").arg(record.exceptionCode);
    case LineOutcome::ShortReply:
        return QStringLiteral("short reply");
    }
    return {};
}

QString formatRecord(const TraceRecord &record)
{
    QString line = QStringLiteral("%1 %2 %3 > %4 < %5: %6, %7 us")
                       .arg(record.sentUs)
                       .arg(record.modbus ? QStringLiteral("MB") : QStringLiteral("KS"))
                       .arg(commandName(record.command))
                       .arg(QString::fromLatin1(record.request.toHex(' ')))
                       .arg(QString::fromLatin1(record.reply.toHex(' ')))
                       .arg(outcomeName(record))
                       .arg(record.roundTripUs);
    if (record.extraBytes > 0)
        line += QStringLiteral(", %1 bytes more").arg(record.extraBytes);
    return line;
}

LineTrace::LineTrace(int capacity, QObject *parent)
    : QObject(parent)
    , m_capacity(capacity)
{
    m_clock.start();
}

void LineTrace::append(const TraceRecord &record)
{
    qCDebug(lcLine).noquote() << formatRecord(record);
    keep(record);
}

void LineTrace::follow(const LineTrace &source)
{
    // The source has printed the frame already.
    connect(&source, &LineTrace::recorded, this, [this](TraceRecord record) {
        // The source stamps the send time on its own clock; here it is taken again on this trace's
        // clock. For example, now at 5000 us with a round trip of 1200 us gives 3800.
        record.sentUs = nowUs() - record.roundTripUs;
        keep(record);
    });
}

void LineTrace::setCapacity(int capacity)
{
    m_capacity = capacity;
    // The kept records are dropped, so the ring starts empty at the new size.
    m_ring = {};
    m_oldest = 0;
}

void LineTrace::keep(const TraceRecord &record)
{
    if (int(m_ring.size()) < m_capacity) {
        m_ring.push_back(record);
    } else if (m_capacity > 0) {
        // Full: the oldest record gives way.
        m_ring[m_oldest] = record;
        // Example: capacity 3 and m_oldest 0: the record replaces slot 0 and m_oldest becomes 1,
        // the slot now holding the oldest record.
        m_oldest = (m_oldest + 1) % m_capacity;
    }
    // Emitted even at capacity 0, when nothing is kept, so followers still receive every record.
    emit recorded(record);
}

const TraceRecord &LineTrace::at(int index) const
{
    // Index 0 is the oldest record. With m_oldest 1 and three records, index 2 maps to slot 0, the
    // newest.
    return m_ring[(m_oldest + index) % int(m_ring.size())];
}
