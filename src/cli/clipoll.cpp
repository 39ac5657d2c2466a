/*
 * Runs the `poll` readings cycle on the session's exchange engine and turns its transactions into
 * `reading`, `failed` and one `ended` signal. start begins the readings; each transactionDone
 * reaches onTransaction, which passes readings on, counts failures and, by the engine's state,
 * waits, asks for a description again or ends. end, guarded by m_running, is the only way out.
 */
#include "clipoll.h"

#include "exchangetexts.h"
#include "linesession.h"

CliPoll::CliPoll(LineSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    RecordingViews &views = session.views();
    // Parameters are 1 to 3, kept at index param - 1.
    views.onUnit = [this](int param, const QString &unit) { m_units[param - 1] = unit; };
    connect(&session.engine(), &ExchangeEngine::transactionDone, this, &CliPoll::onTransaction);
    connect(&session.port(), &SerialPort::portLost, this, &CliPoll::end);
}

void CliPoll::start(const Plan &plan)
{
    m_plan = plan;
    m_running = true;
    m_session.views().interval = plan.intervalMs;
    m_session.engine().guarded([this] { m_session.engine().startReadings(m_plan.params); });
    // A port that failed at the first request leaves nothing on the line to wait for.
    if (!m_session.data().AwaitingReply)
        end(m_session.views().lastError);
}

void CliPoll::stop()
{
    end({});
}

void CliPoll::onReading(const Reading &taken)
{
    emit reading(m_clock.now(), taken.param, taken.value, m_units[taken.param - 1]);
    // m_readings reaches 1 first, so a count of 0 never matches and the cycle runs until stopped;
    // with a count of 3, the third reading ends it.
    if (++m_readings == m_plan.count)
        end({});
}

void CliPoll::onTransaction(const TransactionResult &result)
{
    if (!m_running)
        return;
    if (result.values.reading) {
        onReading(*result.values.reading);
        return;
    }
    const ExchangeData &data = m_session.data();
    if (result.outcome != LineOutcome::Good) {
        m_lastFailure = lineFailureText(result);
        // Each outcome has its own count: a second time-out is reported with 2.
        emit failed({m_clock.now(), data.CurrentParam,
                     ExchangeTexts::counted(m_lastFailure, ++m_failures[result.outcome])});
    }
    switch (data.exchangeState) {
    case ExchangeState::LoadingDescriptions:
        if (data.AwaitingReply)
            m_descriptionMisses = 0; // the next description is on its way
        else
            retryDescription();
        break;
    case ExchangeState::Polling:
        break;
    default:
        // The device refused (a parameter it does not have, a protected value): the cycle ended.
        end(result.failure);
        break;
    }
}

void CliPoll::retryDescription()
{
    // Each failed description read counts; reaching kDescriptionTries ends the cycle with the last
    // failure text.
    if (++m_descriptionMisses >= kDescriptionTries) {
        end(m_lastFailure);
        return;
    }
    ExchangeEngine &engine = m_session.engine();
    engine.guarded(
        [&] { engine.request(TListComand::GetPar, {uint8_t(m_session.data().CurrentParam)}); });
    if (!m_session.data().AwaitingReply)
        end(m_session.views().lastError);
}

void CliPoll::end(const QString &error)
{
    // A second end, such as a lost port after stop, emits nothing.
    if (!m_running)
        return;
    m_running = false;
    m_session.engine().stopReadings();
    emit ended(error);
}
