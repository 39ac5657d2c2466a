/*
 * Listens without writing. Bytes that ListenLine receives are stamped with the listener's
 * microsecond clock and passed to the FrameSplitter, each piece it returns goes to the
 * FramePairer, and the pairer's events go out as signals. A timer every kIdleCheckMs lets both of
 * them act on silence. onReceived and onIdle dereference m_splitter, which exists only after
 * start.
 */
#include "linelistener.h"

#include "lineaddress.h"

LineListener::LineListener(QObject *parent)
    : QObject(parent)
{
    m_idle.setInterval(kIdleCheckMs);
    connect(&m_line, &ListenLine::received, this, &LineListener::onReceived);
    // Losing the line stops the idle checks, so none run against a closed line.
    connect(&m_line, &ListenLine::lost, this, [this](const QString &text) {
        m_idle.stop();
        emit lost(text);
    });
    connect(&m_idle, &QTimer::timeout, this, &LineListener::onIdle);
}

void LineListener::start(const QString &portName, qint32 baudRate, ListenProtocol protocol)
{
    stop();
    const FrameSplitter::Timing timing = FrameSplitter::timingFor(baudRate);
    // Emplacing replaces any earlier splitter, together with the bytes it still held.
    m_splitter.emplace(protocol, timing);
    // Over a network bytes come when TCP delivers them: when they are heard says nothing of when
    // they were on the line.
    m_pairer = FramePairer(lineAddress(portName).isNetwork() ? FrameSplitter::Timing{} : timing);
    // If opening raises, the clock and the idle timer below are left unstarted.
    m_line.open(portName, baudRate);
    // The clock and the wall-clock start are taken together so that timeOf can map microseconds to
    // a date.
    m_clock.start();
    m_started = QDateTime::currentDateTime();
    m_idle.start();
}

void LineListener::stop()
{
    m_idle.stop();
    m_line.close();
}

void LineListener::onReceived(const QByteArray &bytes)
{
    pass(m_splitter->take(bytes, nowUs()));
}

void LineListener::onIdle()
{
    const qint64 now = nowUs();
    // The splitter goes first, so pieces that only silence completes reach the pairer before it
    // closes requests that went unanswered.
    pass(m_splitter->idle(now));
    tell(m_pairer.idle(now));
}

void LineListener::pass(const std::vector<HeardPiece> &pieces)
{
    for (const HeardPiece &piece : pieces)
        tell(m_pairer.take(piece));
}

void LineListener::tell(const std::vector<ListenEvent> &events)
{
    for (const ListenEvent &event : events) {
        // Whatever is neither an exchange nor stray bytes is a ListenNotice.
        if (const auto *exchange = std::get_if<HeardExchange>(&event))
            emit heard(*exchange);
        else if (const auto *bytes = std::get_if<StrayBytes>(&event))
            emit stray(*bytes);
        else
            emit notice(std::get<ListenNotice>(event));
    }
}
