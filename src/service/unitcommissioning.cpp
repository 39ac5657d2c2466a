/*
 * Drives one unit through an ordered list of phases, each of them one operation of the single
 * ProfileExchange this object owns. start builds the phases from the plan row, points the session
 * at the unit and runs the first phase. Every time the exchange reports finished, phaseDone judges
 * that phase. The first failure ends the unit with finished, a stop ends it with stopped, and
 * running out of phases ends it as Ok. The record that start fills travels out through whichever
 * signal ends the run.
 */
#include "unitcommissioning.h"

#include "commissioningtexts.h"
#include "exchangeengine.h"
#include "linesession.h"

namespace {

// The report's words for a step, the same in every language.
QString stepName(CommissioningStep step)
{
    // Verifying, and any value outside the enum, fall through to "verification" after the switch.
    switch (step) {
    case CommissioningStep::Waiting:
        return QStringLiteral("waiting");
    case CommissioningStep::WritingProfile:
        return QStringLiteral("profile");
    case CommissioningStep::WritingIdentity:
        return QStringLiteral("identity");
    case CommissioningStep::WritingAddress:
        return QStringLiteral("address");
    case CommissioningStep::Verifying:
        break;
    }
    return QStringLiteral("verification");
}

} // namespace

UnitCommissioning::UnitCommissioning(LineSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_exchange(session)
{
    // One exchange serves every phase, so its results are read in phaseDone before the next phase
    // replaces them.
    connect(&m_exchange, &ProfileExchange::finished, this, &UnitCommissioning::phaseDone);
}

void UnitCommissioning::start(const PlanRow &row, const FoundDevice &unit)
{
    m_stopping = false;
    // The plan's serial and year are used when they test true; otherwise the unit's own values are
    // taken.
    m_record = {{},
                row.number,
                unit,
                row.address,
                row.serial ? row.serial : unit.serial,
                row.year ? row.year : unit.year,
                UnitResult::Ok,
                {}};
    // What the plan leaves out of the identity comes from the unit.
    DeviceProfile identity;
    // The identity is written only when the plan names a serial or a year. Both fields are then
    // filled, the missing one from the unit, and an identity that is still incomplete refuses the
    // unit before anything is sent.
    if (row.serial || row.year) {
        identity.serial = m_record.serial;
        identity.year = m_record.year;
        if (!identity.hasIdentity()) {
            finish(UnitResult::Refused, {CommissioningTexts::identityUnknown()});
            return;
        }
    }
    // These are reset before the port is touched, so nothing from a previous unit's run reaches
    // this unit's report.
    m_phases = phases(row, identity);
    m_done.clear();
    m_current.reset();
    try {
        // A PortError here ends the unit as NoAnswer before any phase runs.
        talkTo(unit);
    } catch (const PortError &error) {
        finish(UnitResult::NoAnswer, {error.text()});
        return;
    }
    nextPhase();
}

QList<UnitCommissioning::Phase> UnitCommissioning::phases(const PlanRow &row,
                                                          const DeviceProfile &identity)
{
    // Read back at the end: all that was written.
    DeviceProfile everything = row.profile.value_or(DeviceProfile{});
    // This is the read-back target: the profile plus the identity and the new address, so
    // verification covers the settings the phases write.
    everything.serial = identity.serial;
    everything.year = identity.year;
    everything.address = row.address;

    QList<Phase> phases;
    if (row.profile)
        phases << Phase{CommissioningStep::WritingProfile,
                        [profile = *row.profile](ProfileExchange &x) { x.write(profile); }};
    if (identity.hasIdentity())
        phases << Phase{CommissioningStep::WritingIdentity,
                        [identity](ProfileExchange &x) { x.write(identity); }};
    // The address phase is always added, as is Verifying, so the list is never empty and the
    // address comes after the profile and the identity.
    phases << Phase{CommissioningStep::WritingAddress, [unit = row.address](ProfileExchange &x) {
                        DeviceProfile address;
                        address.address = unit;
                        x.write(address);
                    }};
    phases << Phase{CommissioningStep::Verifying,
                    [everything](ProfileExchange &x) { x.compare(everything); }};
    return phases;
}

void UnitCommissioning::stop()
{
    m_stopping = true;
    m_exchange.stop();
}

void UnitCommissioning::talkTo(const FoundDevice &unit)
{
    // A scan may have left the port at another speed: it is reopened, which may fail.
    // Where the unit was found, with the reply time-out of ordinary work, not of a scan.
    m_session.setBaud(unit.baud);
    m_session.engine().setProtocolMode(unit.protocol);
    m_session.engine().setReplyTimeout(ExchangeEngine::kReplyTimeoutMs);
    m_session.engine().setAddress(uint16_t(unit.address));
}

void UnitCommissioning::nextPhase()
{
    // The list holds at least the address and verification phases, and phaseDone calls this only
    // while phases remain.
    const Phase phase = m_phases.takeFirst();
    m_current = phase.step;
    emit stepChanged(phase.step);
    phase.run(m_exchange);
}

void UnitCommissioning::phaseDone()
{
    // A stopped run emits stopped instead of finished, and the phase that was cut short is not
    // added to m_done.
    if (m_stopping) {
        m_record.time = QDateTime::currentDateTime();
        m_record.result = UnitResult::Interrupted;
        m_record.differences = interruption();
        emit stopped(m_record);
        return;
    }
    // Each phase is judged as soon as it ends, so a failed write ends the unit before the address
    // is changed.
    m_done << *m_current;
    QStringList differences;
    if (const std::optional<UnitResult> result = failure(differences))
        finish(*result, differences);
    else if (m_phases.isEmpty())
        finish(UnitResult::Ok, {});
    else
        nextPhase();
}

std::optional<UnitResult> UnitCommissioning::failure(QStringList &differences) const
{
    // The checks go in order: silence, then refusals, then differing values. For example, a row
    // whose profile value is 5 and device value is 7 adds "key: 5 / 7".
    if (!m_exchange.answered()) {
        differences << m_exchange.error();
        return UnitResult::NoAnswer;
    }
    const Refusals &refusals = m_exchange.refusals();
    for (auto it = refusals.begin(); it != refusals.end(); ++it)
        differences << QStringLiteral("%1: %2").arg(it.key(), it.value());
    if (!refusals.isEmpty())
        return UnitResult::Refused;
    for (const ProfileRow &row : m_exchange.rows()) {
        if (row.differs())
            differences
                << QStringLiteral("%1: %2 / %3").arg(row.key, row.profileValue, row.deviceValue);
    }
    return differences.isEmpty() ? std::nullopt : std::optional(UnitResult::Differs);
}

QStringList UnitCommissioning::interruption() const
{
    QStringList done;
    // Step names come from stepName and so read the same in every language, for example "done:
    // profile, identity" followed by "interrupted: address".
    for (const CommissioningStep step : m_done)
        done << stepName(step);
    QStringList facts;
    if (!done.isEmpty())
        facts << QStringLiteral("done: %1").arg(done.join(u", "));
    facts << QStringLiteral("interrupted: %1").arg(stepName(*m_current));
    // These are the writes that went out without a confirmed read-back, so the unit may hold
    // either the old value or the new one.
    if (!m_exchange.unconfirmed().isEmpty())
        facts << QStringLiteral("unconfirmed: %1").arg(m_exchange.unconfirmed().join(u", "));
    return facts;
}

void UnitCommissioning::finish(UnitResult result, const QStringList &differences)
{
    // The record is stamped when its outcome is known, not when the unit was started.
    m_record.time = QDateTime::currentDateTime();
    m_record.result = result;
    m_record.differences = differences;
    emit finished(m_record);
}
