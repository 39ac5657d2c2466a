/*
 * Turns a heard exchange into a row of seven fields (time, unit, protocol, what was asked, what
 * came back, round trip, outcome) and writes that row as spaced text or as a CSV line. heardRow
 * fills the row from the decoded fields and the trace record. fields() sets the column order that
 * both text() and csv() use, and csvHeader lists its names in that same order.
 */
#include "heardrow.h"

#include "framefields.h"
#include "readingscsv.h"

#include <QLocale>
#include <QStringList>

namespace {

constexpr double kUsPerMs = 1000.0;

QString protocolName(bool modbus)
{
    return modbus ? QStringLiteral("MB") : QStringLiteral("KS");
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QString roundTrip(const HeardRow &row)
{
    // No reply means no round trip, so the column stays empty rather than showing a time for
    // nothing.
    if (row.answered.isEmpty())
        return {};
    // The C locale always gives a '.' decimal point whatever the system locale is, e.g. 12345 µs
    // comes out as "12.3".
    return QLocale::c().toString(double(row.roundTripUs) / kUsPerMs, 'f', 1);
}

// The order here must match csvHeader and the kRoundTrip index in text().
QStringList fields(const HeardRow &row)
{
    return {row.time.toString(Qt::ISODateWithMs),
            QString::number(row.address),
            protocolName(row.modbus),
            row.asked,
            row.answered,
            roundTrip(row),
            row.outcome};
}

} // namespace

QString HeardRow::text() const
{
    QStringList shown = fields(*this);
    // The round trip is the sixth field. It gets its unit only when it has a value, and every
    // empty field then shows as "-" so that no column is blank.
    constexpr int kRoundTrip = 5;
    if (!shown[kRoundTrip].isEmpty())
        shown[kRoundTrip] += QStringLiteral(" ms");
    for (QString &field : shown) {
        if (field.isEmpty())
            field = QStringLiteral("-");
    }
    return shown.join(QStringLiteral("  "));
}

QString HeardRow::csv() const
{
    QStringList shown = fields(*this);
    for (QString &field : shown)
        field = csvField(field);
    return shown.join(u',');
}

QString HeardRow::csvHeader()
{
    return QStringLiteral("time,address,protocol,asked,answered,round_trip_ms,outcome");
}

int heardAddress(const HeardExchange &heard)
{
    const QByteArray &request = heard.record.request;
    // Over Modbus the first byte is the unit. Natively the address is the first two bytes, low
    // byte first: 0x01 0x02 gives 0x0201, which is 513. This expects a request of at least one or
    // two bytes.
    const int low = uint8_t(request.at(0));
    return heard.record.modbus ? low : low | uint8_t(request.at(1)) << 8;
}

HeardRow heardRow(const HeardExchange &heard, const QDateTime &time)
{
    const TraceRecord &record = heard.record;
    const FrameFields decoded = decodeFields(record);
    HeardRow row;
    row.time = time;
    row.address = heardAddress(heard);
    row.modbus = record.modbus;
    // A request outside the command set has no name to show, so its raw bytes are shown in hex.
    row.asked = heard.known ? commandName(record.command) : hex(record.request);
    if (heard.known && !decoded.parameter.isEmpty())
        row.asked += u' ' + decoded.parameter;
    // With no decoded value the reply's hex is shown, and it is empty when no reply came.
    row.answered = decoded.value.isEmpty() ? hex(record.reply) : decoded.value;
    row.roundTripUs = record.roundTripUs;
    row.outcome = outcomeName(record);
    return row;
}
