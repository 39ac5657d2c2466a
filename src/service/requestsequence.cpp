#include "requestsequence.h"

#include "exchangetexts.h"
#include "linesession.h"

namespace {

StepResult ended(LineOutcome outcome, const QString &failure, bool portFailed = false)
{
    StepResult result;
    result.outcome = outcome;
    result.failure = failure;
    result.portFailed = portFailed;
    return result;
}

} // namespace

RequestSequence::RequestSequence(LineSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(&session.engine(), &ExchangeEngine::transactionDone, this, &RequestSequence::onDone);
    connect(&session.engine(), &ExchangeEngine::requestRefused, this,
            [this](const QString &why) { m_refusal = why; });
    connect(&session.port(), &SerialPort::portLost, this, &RequestSequence::onPortLost);
}

void RequestSequence::add(Step step)
{
    m_steps.push_back(std::move(step));
}

void RequestSequence::addNext(Step step)
{
    m_steps.insert(m_steps.begin() + std::ptrdiff_t(m_insertAt++), std::move(step));
}

void RequestSequence::start()
{
    m_running = true;
    m_stopping = false;
    // Queued, so that `finished` never comes before start() has returned.
    QMetaObject::invokeMethod(this, &RequestSequence::sendNext, Qt::QueuedConnection);
}

void RequestSequence::stop()
{
    m_steps.clear();
    m_stopping = true;
    if (m_running && !m_onLine) {
        m_running = false;
        emit finished();
    }
}

void RequestSequence::sendNext()
{
    if (!m_running)
        return;
    if (m_steps.empty()) {
        m_running = false;
        emit finished();
        return;
    }
    m_current = std::move(m_steps.front());
    m_steps.pop_front();
    m_try = 1;
    sendCurrent();
}

void RequestSequence::sendCurrent()
{
    if (!m_running)
        return;
    m_refusal.clear();
    m_command.reset();
    try {
        m_current.send();
    } catch (const RequestRefused &refusal) {
        complete(ended(LineOutcome::Good, QString::fromUtf8(refusal.what())));
        return;
    } catch (const std::exception &error) {
        // The port failed: nothing more can be sent.
        m_steps.clear();
        complete(ended(LineOutcome::NoReply, QString::fromUtf8(error.what()), true));
        return;
    }
    m_onLine = m_session.data().AwaitingReply;
    if (!m_onLine) {
        // Refused before the line: a command this protocol does not offer, say.
        complete(
            ended(LineOutcome::Good, m_refusal.isEmpty() ? ExchangeTexts::noReply() : m_refusal));
    }
}

void RequestSequence::onDone(const TransactionResult &result)
{
    // A second request of the same operation (the year after the number) is still to come.
    if (!m_onLine || result.continued)
        return;
    m_onLine = false;
    m_command = result.command;
    StepResult step = ended(result.outcome, failureText(result));
    step.values = result.values;
    step.heardBytes = result.heardBytes;
    step.nativeUnit = result.nativeUnit;
    step.foreignAddress = result.foreignAddress;
    complete(step);
}

void RequestSequence::onPortLost(const QString &text)
{
    // The request on the line will never be answered, and nothing more can be sent.
    m_steps.clear();
    if (!m_onLine)
        return;
    m_onLine = false;
    complete(ended(LineOutcome::NoReply, text, true));
}

bool RequestSequence::tryAgain(const StepResult &result) const
{
    return m_try < m_tries && !result.answered() && !result.portFailed && !m_stopping;
}

void RequestSequence::complete(StepResult result)
{
    if (tryAgain(result)) {
        ++m_try;
        QMetaObject::invokeMethod(this, &RequestSequence::sendCurrent, Qt::QueuedConnection);
        return;
    }
    if (m_tries > 1 && m_command && m_session.onTried)
        m_session.onTried(*m_command, m_try);
    result.tries = m_try;
    m_insertAt = 0;
    if (m_current.done)
        m_current.done(result);
    m_current = {};
    QMetaObject::invokeMethod(this, &RequestSequence::sendNext, Qt::QueuedConnection);
}

QString RequestSequence::failureText(const TransactionResult &result)
{
    return result.failure.isEmpty() ? lineFailureText(result) : result.failure;
}
