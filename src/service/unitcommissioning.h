#pragma once

#include "commissioningplan.h"
#include "commissioningreport.h"
#include "profileexchange.h"

#include <QObject>

#include <functional>

class LineSession;

// What a commissioning run is doing.
enum class CommissioningStep {
    Waiting,         // for the next unit on the line
    WritingProfile,  // with a read-back of every setting
    WritingIdentity, // factory number and year
    WritingAddress,
    Verifying, // at the new address, everything written read back
};

// Commissions the one unit found on the line as a plan row says: the profile, then the factory
// number and year, the address last; then reads back everything at the new address. The first
// step that fails ends the unit, so a unit that was not configured keeps its old address.
class UnitCommissioning : public QObject
{
    Q_OBJECT

public:
    explicit UnitCommissioning(LineSession &session, QObject *parent = nullptr);

    void start(const PlanRow &row, const FoundDevice &unit);
    // `stopped` follows once the request on the line has ended.
    void stop();

signals:
    void stepChanged(CommissioningStep step);
    // Not after stop().
    void finished(const UnitRecord &record);
    // After stop(): the record says `interrupted`, the steps done and the one cut short.
    void stopped(const UnitRecord &record);

private:
    struct Phase
    {
        CommissioningStep step;
        std::function<void(ProfileExchange &)> run;
    };

    static QList<Phase> phases(const PlanRow &row, const DeviceProfile &identity);
    // Raises PortError.
    void talkTo(const FoundDevice &unit);
    void nextPhase();
    void phaseDone();
    // Nothing when the phase went well.
    std::optional<UnitResult> failure(QStringList &differences) const;
    void finish(UnitResult result, const QStringList &differences);
    // What the unit holds of the run so far, as far as is known.
    QStringList interruption() const;

    LineSession &m_session;
    ProfileExchange m_exchange;
    QList<Phase> m_phases;
    QList<CommissioningStep> m_done;
    std::optional<CommissioningStep> m_current;
    UnitRecord m_record;
    bool m_stopping = false;
};
