#include "requestsequence.h"

#include "exchangetexts.h"
#include "linesession.h"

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
    // Queued, so that `finished` never comes before start() has returned.
    QMetaObject::invokeMethod(this, &RequestSequence::sendNext, Qt::QueuedConnection);
}

void RequestSequence::stop()
{
    m_steps.clear();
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
    m_refusal.clear();
    try {
        m_current.send();
    } catch (const RequestRefused &refusal) {
        complete({LineOutcome::Good, QString::fromUtf8(refusal.what()), false, {}});
        return;
    } catch (const std::exception &error) {
        // The port failed: nothing more can be sent.
        m_steps.clear();
        complete({LineOutcome::NoReply, QString::fromUtf8(error.what()), true, {}});
        return;
    }
    m_onLine = m_session.data().AwaitingReply;
    if (!m_onLine) {
        // Refused before the line: a command this protocol does not offer, say.
        complete({LineOutcome::Good,
                  m_refusal.isEmpty() ? ExchangeTexts::noReply() : m_refusal,
                  false,
                  {}});
    }
}

void RequestSequence::onDone(const TransactionResult &result)
{
    // A second request of the same operation (the year after the number) is still to come.
    if (!m_onLine || result.continued)
        return;
    m_onLine = false;
    complete({result.outcome, failureText(result), false, result.values});
}

void RequestSequence::onPortLost(const QString &text)
{
    // The request on the line will never be answered, and nothing more can be sent.
    m_steps.clear();
    if (!m_onLine)
        return;
    m_onLine = false;
    complete({LineOutcome::NoReply, text, true, {}});
}

void RequestSequence::complete(const StepResult &result)
{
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
