#include "linesession.h"

LineSession::LineSession(const LineSettings &settings)
{
    m_port.setPort(settings.portName);
    m_port.setBaudRate(settings.baud);
    m_data.ProtocolMode = settings.protocol;
    m_data.CurrentQuery.Adr = settings.address;
    m_engine = std::make_unique<ExchangeEngine>(m_data, m_port, m_views, m_views);
    m_engine->setReplyTimeout(settings.replyTimeoutMs);
    m_interpreter = std::make_unique<ReplyInterpreter>(m_data, m_engine->steps(), m_views.views());
    m_engine->setReplyHandler(m_interpreter.get());
}

LineSession::~LineSession()
{
    m_engine->shutdown();
    m_engine->setReplyHandler(nullptr);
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
