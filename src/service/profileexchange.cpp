/*
 * Writes, reads or compares a device profile through steps on a RequestSequence. The steps are
 * built from a static table with one entry per setting, in write order. Each operation resets its
 * state in begin, queues its steps and starts the sequence. Every step's callback passes its
 * result to take, which stops the whole sequence when the device gave no answer and keeps each
 * key's first refusal. Keys leave m_unwritten, m_unread and m_unconfirmed as writes go out and
 * reads come back, and rows lets those lists override the state compareProfiles gives each row.
 */
#include "profileexchange.h"

#include "linesession.h"
#include "linespeeds.h"
#include "requestpayload.h"

#include <algorithm>

namespace {

using Values = ReplyValues;

// Whether one of the settings `keys` names holds the row ("parameters.1" holds
// "parameters.1.scale").
bool concerns(const QStringList &keys, const QString &rowKey)
{
    // The dot keeps "parameters.1" from holding "parameters.10".
    return std::any_of(keys.begin(), keys.end(), [&](const QString &key) {
        return rowKey == key || rowKey.startsWith(key + u'.');
    });
}

} // namespace

// How one setting is written, read and taken from what the device reported.
struct ProfileExchange::Access
{
    QString key;
    // Whether the wanted profile sets this setting; only such settings are written or compared.
    std::function<bool(const DeviceProfile &)> present;
    // Sends the write request on the session's engine, taking the value from the wanted profile.
    std::function<void(LineSession &, const DeviceProfile &)> write;
    TListComand readCommand;
    // Data of the read request: the parameter number for GetPar, none for the others.
    std::vector<uint8_t> readBytes;
    // Null for what cannot be read back.
    std::function<void(const Values &, DeviceProfile &)> take;
    // Compared with the device's parameter count in readAll; it is 0 for every other setting, so
    // those are never skipped.
    int parameter = 0; // 1..3 for a parameter's description
};

const QList<ProfileExchange::Access> &ProfileExchange::accesses()
{
    // In write order: the address and the speeds last, as the device answers by them.
    static const QList<Access> list = [] {
        QList<Access> all;
        for (int i = 0; i < DeviceProfile::kParameters; ++i) {
            all << Access{QStringLiteral("parameters.%1").arg(i + 1),
                          [i](const DeviceProfile &p) { return p.parameters[i].has_value(); },
                          [i](LineSession &s, const DeviceProfile &p) {
                              s.engine().request(TListComand::SetPar, RequestPayload::parameter(
                                                                          i + 1, *p.parameters[i]));
                          },
                          TListComand::GetPar,
                          {uint8_t(i + 1)},
                          [i](const Values &v, DeviceProfile &p) { p.parameters[i] = v.parameter; },
                          i + 1};
        }
        all << Access{QStringLiteral("brightness"),
                      [](const DeviceProfile &p) { return p.brightness.has_value(); },
                      [](LineSession &s, const DeviceProfile &p) {
                          s.engine().request(TListComand::SetBright, {uint8_t(*p.brightness)});
                      },
                      TListComand::GetBright,
                      {},
                      [](const Values &v, DeviceProfile &p) { p.brightness = v.brightness; }};
        const TListComand setpointWrites[] = {TListComand::SetUst1, TListComand::SetUst2};
        const TListComand setpointReads[] = {TListComand::GetUst1, TListComand::GetUst2};
        for (int i = 0; i < 2; ++i) {
            all << Access{QStringLiteral("setpoint%1").arg(i + 1),
                          [i](const DeviceProfile &p) { return p.setpoints[i].has_value(); },
                          [i, command = setpointWrites[i]](LineSession &s, const DeviceProfile &p) {
                              s.engine().request(command,
                                                 RequestPayload::setpoint(*p.setpoints[i]));
                          },
                          setpointReads[i],
                          {},
                          [i](const Values &v, DeviceProfile &p) { p.setpoints[i] = v.setpoint; }};
        }
        all << Access{QStringLiteral("info"),
                      [](const DeviceProfile &p) { return p.info.has_value(); },
                      [](LineSession &s, const DeviceProfile &p) {
                          s.engine().request(TListComand::SetInfo, RequestPayload::info(*p.info));
                      },
                      TListComand::GetInfo,
                      {},
                      [](const Values &v, DeviceProfile &p) {
                          // A missing text reads as empty, and trailing spaces are dropped, e.g.
                          // "Pump  " becomes "Pump".
                          QString text = v.info.value_or(QString());
                          while (text.endsWith(u' '))
                              text.chop(1);
                          p.info = text;
                      }};
        all << Access{QStringLiteral("identity"),
                      [](const DeviceProfile &p) { return p.hasIdentity(); },
                      [](LineSession &s, const DeviceProfile &p) {
                          // Only the last two digits of the year go out: 2024 is written as 24.
                          s.engine().writeFactoryNumber(*p.year % 100, *p.serial);
                      },
                      TListComand::GetYear,
                      {},
                      [](const Values &v, DeviceProfile &p) {
                          // A reply with no identity leaves serial and year as they were.
                          if (!v.identity)
                              return;
                          p.serial = v.identity->serial;
                          p.year = v.identity->year;
                      }};
        all << Access{QStringLiteral("address"),
                      [](const DeviceProfile &p) { return p.address.has_value(); },
                      [](LineSession &s, const DeviceProfile &p) {
                          s.engine().request(TListComand::SetAdr,
                                             RequestPayload::twoBytes(*p.address));
                      },
                      TListComand::GetAdr,
                      {},
                      [](const Values &v, DeviceProfile &p) { p.address = v.address; }};
        for (int i = 0; i < 2; ++i) {
            all << Access{QStringLiteral("speeds.interface%1").arg(i + 1),
                          [i](const DeviceProfile &p) { return p.speeds[i].has_value(); },
                          [i](LineSession &s, const DeviceProfile &p) {
                              // A speed is written as its position in kLineSpeeds: interface 1
                              // with SetSpeed, interface 2 with SetSpeed2.
                              const auto index =
                                  std::find(kLineSpeeds.begin(), kLineSpeeds.end(), *p.speeds[i]) -
                                  kLineSpeeds.begin();
                              s.engine().request(i == 0 ? TListComand::SetSpeed
                                                        : TListComand::SetSpeed2,
                                                 RequestPayload::speed(int(index)));
                          },
                          TListComand::GetSpeed,
                          {},
                          nullptr};
        }
        return all;
    }();
    return list;
}

ProfileExchange::ProfileExchange(LineSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_sequence(session)
{
    connect(&m_sequence, &RequestSequence::finished, this, &ProfileExchange::finished);
}

void ProfileExchange::begin(const DeviceProfile &wanted, bool writing)
{
    m_wanted = wanted;
    m_device = {};
    m_refusals.clear();
    m_error.clear();
    m_unwritten.clear();
    m_unread.clear();
    m_unconfirmed.clear();
    // Passed to compareProfiles by rows.
    m_written = writing;
}

void ProfileExchange::readAll()
{
    begin({}, false);
    // The identity tells how many parameters there are to read.
    const Access &identity = *std::find_if(accesses().begin(), accesses().end(),
                                           [](const Access &a) { return a.key == "identity"; });
    m_unread << identity.key;
    m_sequence.add({[this, &identity] { m_session.engine().request(identity.readCommand); },
                    [this, &identity](const StepResult &result) {
                        if (!take(identity.key, result))
                            return;
                        // Leaves m_unread only on success, though take still gets the values and
                        // leaves them alone when there is no identity.
                        if (result.ok())
                            m_unread.removeOne(identity.key);
                        identity.take(result.values, m_device);
                        // No identity counts as zero parameters; e.g. a count of 2 skips
                        // parameters.3, whose parameter 3 exceeds it.
                        const int count =
                            result.values.identity ? result.values.identity->parameterCount : 0;
                        for (const Access &access : accesses()) {
                            const bool extraParameter = access.parameter > count;
                            // The speeds, which have no read, and the identity, already read, are
                            // not queued.
                            if (access.take && &access != &identity && !extraParameter)
                                addRead(access);
                        }
                    }});
    m_sequence.start();
}

void ProfileExchange::compare(const DeviceProfile &wanted)
{
    begin(wanted, false);
    for (const Access &access : accesses()) {
        // Only settings that are both wanted and readable are read; nothing is written.
        if (access.present(wanted) && access.take)
            addRead(access);
    }
    m_sequence.start();
}

void ProfileExchange::write(const DeviceProfile &wanted)
{
    begin(wanted, true);
    for (const Access &access : accesses()) {
        if (!access.present(wanted))
            continue;
        // Each wanted setting is written and, when readable, read back right after, in table
        // order. The address changes before its own read-back, and the speeds come last with no
        // read-back.
        m_unwritten << access.key;
        addWrite(access);
        if (access.take)
            addRead(access);
    }
    m_sequence.start();
}

void ProfileExchange::addRead(const Access &access)
{
    m_unread << access.key;
    m_sequence.add(
        {[this, &access] { m_session.engine().request(access.readCommand, access.readBytes); },
         [this, &access](const StepResult &result) {
             // Any answer, even a refusal, settles what the device holds, so the key leaves
             // m_unconfirmed; the value is taken and the key leaves m_unread only when the reply
             // is good.
             if (!take(access.key, result))
                 return;
             // The device has told what it holds, or why not.
             m_unconfirmed.removeOne(access.key);
             if (!result.ok())
                 return;
             access.take(result.values, m_device);
             m_unread.removeOne(access.key);
         }});
}

void ProfileExchange::addWrite(const Access &access)
{
    m_sequence.add({[this, &access] { access.write(m_session, m_wanted); },
                    [this, &access](const StepResult &result) {
                        // The key stays unwritten when the device refused or the port failed. A
                        // write that went out counts as written, but stays unconfirmed while a
                        // read-back is to come or when no acknowledgement came.
                        if (wentOut(result)) {
                            m_unwritten.removeOne(access.key);
                            // Known only once read back: what went out may have been applied,
                            // acknowledged or not.
                            if (access.take || !result.ok())
                                m_unconfirmed << access.key;
                        }
                        // A write with no answer from the device stops the sequence here, leaving
                        // the rest unsent and unwritten.
                        if (!take(access.key, result) || !result.ok())
                            return;
                        m_unwritten.removeOne(access.key);
                        // From now on the device answers at its new address.
                        if (access.key == "address")
                            m_session.engine().setAddress(uint16_t(*m_wanted.address));
                    }});
}

bool ProfileExchange::wentOut(const StepResult &result)
{
    // Acknowledged, or without an answer of the device's (silence, a reply from another unit):
    // not refused by it, before the line, nor lost with the port.
    return !result.portFailed && (result.ok() || !result.answered());
}

bool ProfileExchange::take(const QString &key, const StepResult &result)
{
    // No answer from the device ends the operation: the failure becomes the error text, and the
    // remaining steps are dropped. Returning false tells the caller to ignore the result.
    if (!result.answered()) {
        m_error = result.failure;
        m_sequence.stop();
        return false;
    }
    // Only the first refusal of a key is kept, e.g. a refused write stays the reason even if its
    // read-back is refused too.
    if (!result.ok() && !m_refusals.contains(key))
        m_refusals.insert(key, result.failure);
    return true;
}

QList<ProfileRow> ProfileExchange::rows() const
{
    QList<ProfileRow> rows = compareProfiles(m_wanted, m_device, m_refusals, m_written);
    // A refused write is shown as refused; one never sent, or sent and not confirmed, says so,
    // whatever was read.
    for (ProfileRow &row : rows) {
        if (row.state == RowState::Refused)
            continue;
        // Matched by key prefix, so a parameter key also covers its sub-rows such as
        // "parameters.1.scale".
        if (concerns(m_unwritten, row.key))
            row.state = RowState::NotWritten;
        else if (concerns(m_unconfirmed, row.key))
            row.state = RowState::Unconfirmed;
    }
    return rows;
}
