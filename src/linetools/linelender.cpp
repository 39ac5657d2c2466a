#include "linelender.h"

#include "exchangeengine.h"
#include "linesession.h"
#include "serialport.h"

#include <QScopeGuard>

LineLender::LineLender(ExchangeEngine &engine, SerialPort &port, StatusView &status)
    : m_engine(engine)
    , m_port(port)
    , m_status(status)
{}

void LineLender::lend(const std::function<void(LineSession &)> &use)
{
    // As an operator's request: the address typed but not confirmed counts.
    m_engine.operatorRequest([&] {
        m_engine.HaltExchange();
        const LineSettings lent = settings();
        m_port.Close();
        // After the session has let go of the port, whatever became of it.
        const auto reopen = qScopeGuard([this] { reopenPort(); });
        LineSession session(lent);
        // The line monitor watches the window's trace; the lent line's work belongs there too.
        m_engine.trace().follow(session.engine().trace());
        session.open();
        use(session);
    });
}

LineSettings LineLender::borrow()
{
    m_engine.HaltExchange();
    m_port.Close();
    return settings();
}

void LineLender::giveBack()
{
    reopenPort();
}

LineSettings LineLender::settings() const
{
    const ExchangeData &data = m_engine.data();
    return {m_port.port(), m_port.baudRate(), data.ProtocolMode, data.CurrentQuery.Adr,
            m_engine.replyTimeout()};
}

void LineLender::reopenPort()
{
    try {
        m_port.Open();
    } catch (const PortError &error) {
        m_status.ShowError(error.text());
    }
}
