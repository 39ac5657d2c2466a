/*
 * Sets up the port from the settings, with an exchange engine over it that reports to the views,
 * and shuts the engine down on destruction. setBaud reopens the port only when it is closed or at
 * another speed.
 */
#include "linesession.h"

LineSession::LineSession(const LineSettings &settings)
    : m_tries(settings.tries)
{
    m_port.setPort(settings.portName);
    m_port.setBaudRate(settings.baud);
    m_engine = std::make_unique<ExchangeEngine>(m_port, m_views, m_views);
    m_engine->setProtocolMode(settings.protocol);
    m_engine->setAddress(settings.address);
    m_engine->setReplyTimeout(settings.replyTimeoutMs);
    m_engine->showReplies(m_views.views());
}

LineSession::~LineSession()
{
    m_engine->shutdown();
}

void LineSession::open()
{
    m_port.Open();
}

void LineSession::setBaud(int baud)
{
    if (baud == m_port.baudRate() && m_port.isOpen())
        return;
    m_port.Close();
    m_port.setBaudRate(baud);
    m_port.Open();
}
