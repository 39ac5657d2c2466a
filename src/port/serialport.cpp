#include "serialport.h"

#include "linetransport.h"
#include "portfailure.h"
#include "porttexts.h"

#include <QMutexLocker>
#include <QScopeGuard>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

constexpr int kWriteMsPerByte = 100;
constexpr int kWriteBaseMs = 1000;

} // namespace

PortError::PortError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{}

PortLostError::PortLostError()
    : PortError(PortTexts::readFailed())
{}

SerialPort::SerialPort(QObject *parent)
    : QObject(parent)
{}

SerialPort::~SerialPort()
{
    closePort();
}

void SerialPort::setPort(const QString &name)
{
    refuseWhileOpen();
    m_portName = name;
}

QString SerialPort::port() const
{
    return m_portName;
}

void SerialPort::setBaudRate(qint32 baudRate)
{
    refuseWhileOpen();
    m_baudRate = baudRate;
}

qint32 SerialPort::baudRate() const
{
    return m_baudRate;
}

void SerialPort::Open()
{
    if (m_state == State::Open)
        return;
    closePort();
    m_transport = transportFor(m_portName, this);
    connect(m_transport, &LineTransport::received, this, &SerialPort::onReceived);
    connect(m_transport, &LineTransport::lost, this, &SerialPort::beginLoss);
    m_transport->open(m_baudRate);
    m_state = State::Open;
}

int SerialPort::roundTripMs() const
{
    return m_transport ? m_transport->roundTripMs() : 0;
}

void SerialPort::Close()
{
    closePort();
}

bool SerialPort::isOpen() const
{
    return m_state == State::Open;
}

void SerialPort::ClearBuffer(bool input, bool output)
{
    requireOpen();
    if (input) {
        QMutexLocker lock(&m_rxMutex);
        m_rx.clear();
    }
    m_transport->purge(input, output);
}

void SerialPort::Write(const uint8_t *data, int count)
{
    requireOpen();
    if (count <= 0)
        return;
    m_writing = true;
    const auto done = qScopeGuard([this] { m_writing = false; });
    m_transport->write(QByteArray(reinterpret_cast<const char *>(data), count),
                       kWriteMsPerByte * count + kWriteBaseMs);
}

int SerialPort::InBufCount() const
{
    QMutexLocker lock(&m_rxMutex);
    return int(m_rx.size());
}

int SerialPort::Read(uint8_t *buffer, int count)
{
    QMutexLocker lock(&m_rxMutex);
    const int taken = int(std::min<qsizetype>(std::max(count, 0), m_rx.size()));
    std::copy_n(m_rx.constData(), taken, buffer);
    m_rx.remove(0, taken);
    return taken;
}

QByteArray SerialPort::peek(int count) const
{
    QMutexLocker lock(&m_rxMutex);
    return m_rx.left(count);
}

void SerialPort::EnumComPorts(QStringList &list)
{
    list.clear();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        list.append(info.portName());
    list.sort();
}

void SerialPort::requireOpen() const
{
    if (m_state == State::Lost)
        throw PortLostError();
    if (m_state != State::Open)
        throw PortError(PortTexts::notOpen());
}

void SerialPort::beginLoss(const QString &text)
{
    if (m_state != State::Open)
        return;
    // The loss may be told from inside the transport's own read or write; closing it there is
    // not safe, so the close follows from the event loop and the repeats until then are ignored.
    m_state = State::Lost;
    m_lossText = text;
    QMetaObject::invokeMethod(this, &SerialPort::dropLostPort, Qt::QueuedConnection);
}

void SerialPort::refuseWhileOpen() const
{
    if (m_state == State::Open)
        throw PortError(PortTexts::changeWhileOpen());
}

void SerialPort::closePort()
{
    // Set first: closing a vanished line raises errors of its own, which must not count as a
    // loss.
    m_state = State::Closed;
    if (m_transport) {
        m_transport->close();
        // Deleted later: the close may come from inside one of the transport's own signals.
        m_transport->disconnect(this);
        m_transport->deleteLater();
        m_transport = nullptr;
    }
    QMutexLocker lock(&m_rxMutex);
    m_rx.clear();
}

void SerialPort::onReceived(const QByteArray &bytes)
{
    {
        QMutexLocker lock(&m_rxMutex);
        m_rx.append(bytes);
        // Noise on a line nobody reads must not grow the queue without end; a reply is far
        // shorter than the bound, and the newest bytes are the ones a reply would be in.
        if (m_rx.size() > kReceiveQueueBytes)
            m_rx.remove(0, m_rx.size() - kReceiveQueueBytes);
    }
    if (!m_writing) {
        notifyReceived();
        return;
    }
    // Bytes read while Write waits are announced later, so that its caller can write and arm
    // its time-out before any received-data handler runs.
    if (!m_rxNotifyQueued) {
        m_rxNotifyQueued = true;
        QMetaObject::invokeMethod(this, &SerialPort::notifyReceived, Qt::QueuedConnection);
    }
}

void SerialPort::notifyReceived()
{
    m_rxNotifyQueued = false;
    const int count = InBufCount();
    if (count > 0)
        emit rxChar(count);
}

void SerialPort::dropLostPort()
{
    if (m_state != State::Lost)
        return;
    closePort();
    emit portLost(m_lossText);
}
