#include "serialport.h"

#include "portfailure.h"
#include "porttexts.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

constexpr int kWriteMsPerByte = 100;
constexpr int kWriteBaseMs = 1000;
constexpr int kReadErrorsBeforeLoss = 3;

// A vanished device shows up as one of these; on Linux a read error repeats without end while the
// descriptor stays open, so either means the port is gone.
bool meansPortLost(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
}

// Whether the system says the device behind an open port has hung up. Elsewhere than on Unix
// every read error is taken as a loss.
bool deviceHungUp(const QSerialPort &port)
{
#ifdef Q_OS_UNIX
    pollfd probe{port.handle(), POLLIN, 0};
    if (::poll(&probe, 1, 0) < 0)
        return true;
    return (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    Q_UNUSED(port);
    return true;
#endif
}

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
    , m_port(new QSerialPort(this))
{
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    connect(m_port, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (meansPortLost(error))
            onLineFailed();
    });
}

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
    if (m_portName.isEmpty())
        throw PortError(openFailureText(QSerialPort::DeviceNotFoundError, m_portName, {}));
    m_port->setPortName(m_portName);
    m_port->setBaudRate(m_baudRate);
    if (!m_port->open(QIODevice::ReadWrite))
        throw PortError(openFailureText(m_port->error(), m_portName, deviceFacts(m_portName)));
    // Pseudo-terminals and some adapters have no modem lines; the line works without them.
    m_port->setDataTerminalReady(true);
    m_port->setRequestToSend(true);
    m_state = State::Open;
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
    QSerialPort::Directions directions;
    if (input) {
        QMutexLocker lock(&m_rxMutex);
        m_rx.clear();
        directions |= QSerialPort::Input;
    }
    if (output)
        directions |= QSerialPort::Output;
    if (directions && !m_port->clear(directions))
        failOrLose(PortTexts::purgeFailed() + QLatin1Char('\n') +
                   PortTexts::purgeHint().arg(m_portName, m_port->errorString()));
}

void SerialPort::Write(const uint8_t *data, int count)
{
    requireOpen();
    if (count <= 0)
        return;
    const int direct = writeDirectly(data, count);
    data += direct;
    count -= direct;
    if (count == 0)
        return;
    const QDeadlineTimer deadline(kWriteMsPerByte * qint64(count) + kWriteBaseMs);
    m_writing = true;
    const auto done = qScopeGuard([this] { m_writing = false; });
    if (m_port->write(reinterpret_cast<const char *>(data), count) != count)
        failOrLose(PortTexts::writeFailed());
    // A short request usually goes out at once; waiting is for a line that is still busy.
    m_port->flush();
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(int(deadline.remainingTime())))
            failOrLose(PortTexts::writeFailed());
    }
}

int SerialPort::writeDirectly(const uint8_t *data, int count)
{
#ifdef Q_OS_UNIX
    // QSerialPort would write the same bytes at its flush, but it arms its write notifier first
    // and disarms it once the line has taken them: two more turns of the event loop per request.
    // Bytes it still holds go first, so then it writes these too.
    if (m_port->bytesToWrite() > 0)
        return 0;
    const ssize_t written = ::write(m_port->handle(), data, std::size_t(count));
    if (written >= 0)
        return int(written);
    if (errno != EAGAIN && errno != EINTR)
        failOrLose(PortTexts::writeFailed());
#else
    Q_UNUSED(data);
    Q_UNUSED(count);
#endif
    return 0;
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

void SerialPort::failOrLose(const QString &text)
{
    // Qt may have reported the hang-up already, from inside the failed call.
    if (m_state != State::Lost && !deviceHungUp(*m_port))
        throw PortError(text);
    beginLoss();
    throw PortLostError();
}

void SerialPort::beginLoss()
{
    if (m_state == State::Lost)
        return;
    // The failure may come from inside QSerialPort's own read or write; closing it there is not
    // safe, so the close follows from the event loop and the repeats until then are ignored.
    m_state = State::Lost;
    QMetaObject::invokeMethod(this, &SerialPort::dropLostPort, Qt::QueuedConnection);
}

void SerialPort::refuseWhileOpen() const
{
    if (m_state == State::Open)
        throw PortError(PortTexts::changeWhileOpen());
}

void SerialPort::closePort()
{
    m_readErrorsWithoutData = 0;
    // Set first: closing a vanished device raises errors of its own, which must not count as a
    // loss.
    m_state = State::Closed;
    if (m_port->isOpen())
        m_port->close();
    QMutexLocker lock(&m_rxMutex);
    m_rx.clear();
}

void SerialPort::onReadyRead()
{
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    m_readErrorsWithoutData = 0;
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

void SerialPort::resumeReading()
{
    // A read also restarts Qt's reading after an error.
    if (m_state == State::Open)
        onReadyRead();
}

void SerialPort::notifyReceived()
{
    m_rxNotifyQueued = false;
    const int count = InBufCount();
    if (count > 0)
        emit rxChar(count);
}

void SerialPort::onLineFailed()
{
    if (m_state != State::Open)
        return;
    // Told of bytes that a purge took before they were read, Qt finds nothing and reports an
    // error, then stops reading. The device is still there: read on. A device that fails
    // without a hang-up gets a few chances, no more, so its errors cannot loop for ever.
    if (!deviceHungUp(*m_port) && ++m_readErrorsWithoutData < kReadErrorsBeforeLoss) {
        m_port->clearError();
        QMetaObject::invokeMethod(this, &SerialPort::resumeReading, Qt::QueuedConnection);
        return;
    }
    beginLoss();
}

void SerialPort::dropLostPort()
{
    if (m_state != State::Lost)
        return;
    closePort();
    emit portLost(PortTexts::readFailed());
}
