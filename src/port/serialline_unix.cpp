#include "serialline.h"

#include "devicelock.h"
#include "portfailure.h"
#include "porttexts.h"
#include "serialport.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kReadErrorsBeforeLoss = 3;

// A vanished device shows up as one of these; on Linux a read error repeats without end while the
// descriptor stays open, so either means the port is gone.
bool meansPortLost(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
}

// Whether the system says the device behind an open port has hung up.
bool deviceHungUp(const QSerialPort &port)
{
    pollfd probe{port.handle(), POLLIN, 0};
    if (::poll(&probe, 1, 0) < 0)
        return true;
    return (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

SerialLine::SerialLine(const QString &portName, QObject *parent)
    : LineTransport(parent)
    , m_portName(portName)
    , m_port(new QSerialPort(this))
{
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    connect(m_port, &QSerialPort::readyRead, this, &SerialLine::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (meansPortLost(error))
            onLineFailed();
    });
}

SerialLine::~SerialLine()
{
    close();
}

void SerialLine::open(qint32 baudRate)
{
    if (m_portName.isEmpty())
        throw PortError(openFailureText(QSerialPort::DeviceNotFoundError, m_portName, {}));
    m_port->setPortName(m_portName);
    m_port->setBaudRate(baudRate);
    if (!m_port->open(QIODevice::ReadWrite))
        throw PortError(openFailureText(m_port->error(), m_portName, deviceFacts(m_portName)));
    if (!DeviceLock::take(m_port->handle())) {
        m_port->close();
        throw PortError(
            openFailureText(QSerialPort::PermissionError, m_portName, deviceFacts(m_portName)));
    }
    // Pseudo-terminals and some adapters have no modem lines; the line works without them.
    m_port->setDataTerminalReady(true);
    m_port->setRequestToSend(true);
    m_open = true;
}

void SerialLine::close()
{
    m_readErrorsWithoutData = 0;
    // Cleared first: closing a vanished device raises errors of its own, which must not count as
    // a loss.
    m_open = false;
    if (m_port->isOpen())
        m_port->close();
}

void SerialLine::purge(bool input, bool output)
{
    QSerialPort::Directions directions;
    if (input)
        directions |= QSerialPort::Input;
    if (output)
        directions |= QSerialPort::Output;
    if (directions && !m_port->clear(directions))
        failOrLose(PortTexts::purgeFailed() + QLatin1Char('\n') +
                   PortTexts::purgeHint().arg(m_portName, m_port->errorString()));
}

void SerialLine::write(const QByteArray &bytes, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray rest = bytes.sliced(writeDirectly(bytes));
    if (rest.isEmpty())
        return;
    if (m_port->write(rest) != rest.size())
        failOrLose(PortTexts::writeFailed());
    // A short request usually goes out at once; waiting is for a line that is still busy.
    m_port->flush();
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(int(deadline.remainingTime())))
            failOrLose(PortTexts::writeFailed());
    }
}

qsizetype SerialLine::writeDirectly(const QByteArray &bytes)
{
    // QSerialPort would write the same bytes at its flush, but it arms its write notifier first
    // and disarms it once the line has taken them: two more turns of the event loop per request.
    // Bytes it still holds go first, so then it writes these too.
    if (m_port->bytesToWrite() > 0)
        return 0;
    const ssize_t written = ::write(m_port->handle(), bytes.constData(), std::size_t(bytes.size()));
    if (written >= 0)
        return qsizetype(written);
    if (errno != EAGAIN && errno != EINTR)
        failOrLose(PortTexts::writeFailed());
    return 0;
}

void SerialLine::failOrLose(const QString &text)
{
    // Qt may have reported the hang-up already, from inside the failed call.
    if (m_open && !deviceHungUp(*m_port))
        throw PortError(text);
    loseLine();
    throw PortLostError();
}

void SerialLine::onReadyRead()
{
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    m_readErrorsWithoutData = 0;
    emit received(bytes);
}

void SerialLine::resumeReading()
{
    // A read also restarts Qt's reading after an error.
    if (m_open)
        onReadyRead();
}

void SerialLine::onLineFailed()
{
    if (!m_open)
        return;
    // Told of bytes that a purge took before they were read, Qt finds nothing and reports an
    // error, then stops reading. The device is still there: read on. A device that fails
    // without a hang-up gets a few chances, no more, so its errors cannot loop for ever.
    if (!deviceHungUp(*m_port) && ++m_readErrorsWithoutData < kReadErrorsBeforeLoss) {
        m_port->clearError();
        QMetaObject::invokeMethod(this, &SerialLine::resumeReading, Qt::QueuedConnection);
        return;
    }
    loseLine();
}

void SerialLine::loseLine()
{
    if (!m_open)
        return;
    m_open = false;
    emit lost(PortTexts::readFailed());
}
