#include "serialline.h"

#include "portfailure.h"
#include "porttexts.h"
#include "serialport.h"

#include <QSerialPort>

#include <windows.h>

namespace {

constexpr int kReadErrorsBeforeLoss = 3;
constexpr DWORD kReadChunk = 256;
// Where the system refuses to wait for received bytes, the reader looks this often.
constexpr DWORD kPollMs = 2;
// Between two failed reads: a moment for the purge or close that may follow.
constexpr DWORD kRetryMs = 200;
// What the system's queues hold: more than any frame and its echo.
constexpr DWORD kQueueBytes = 4096;

QSerialPort::SerialPortError openError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return QSerialPort::DeviceNotFoundError;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // A COM port is opened by one program at a time: the system refuses the others so.
        return QSerialPort::PermissionError;
    default:
        return QSerialPort::OpenError;
    }
}

// A waitable event for one overlapped call, closed with it.
class Overlapped
{
public:
    Overlapped() { m_overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Overlapped() { ::CloseHandle(m_overlapped.hEvent); }
    Overlapped(const Overlapped &) = delete;
    Overlapped &operator=(const Overlapped &) = delete;

    OVERLAPPED *get() { return &m_overlapped; }
    HANDLE event() const { return m_overlapped.hEvent; }

private:
    OVERLAPPED m_overlapped{};
};

// Starts an overlapped call: false when it failed at once.
bool started(BOOL result)
{
    return result || ::GetLastError() == ERROR_IO_PENDING;
}

bool stopped(HANDLE stop, DWORD waitMs)
{
    return ::WaitForSingleObject(stop, waitMs) == WAIT_OBJECT_0;
}

// Waits for a call under way to end, or for `stop`: the call is then cancelled and has done
// nothing. False when the call failed.
bool finished(HANDLE port, HANDLE stop, Overlapped &call, DWORD *count)
{
    const HANDLE waits[] = {call.event(), stop};
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        ::CancelIoEx(port, call.get());
        ::GetOverlappedResult(port, call.get(), count, TRUE);
        *count = 0;
        return true;
    }
    return ::GetOverlappedResult(port, call.get(), count, FALSE);
}

// Waits until bytes have come or `stop`; false when the system refused to wait. Wine ends the
// wait at once, with no event, for a device without modem lines (a pseudo-terminal): a refusal,
// no loss of the port.
bool waitForBytes(HANDLE port, HANDLE stop)
{
    Overlapped call;
    DWORD events = 0;
    DWORD count = 0;
    if (!started(::WaitCommEvent(port, &events, call.get())))
        return false;
    // Bytes that came before the wait began wake no one: they are read now.
    COMSTAT queues{};
    if (::ClearCommError(port, nullptr, &queues) && queues.cbInQue > 0) {
        ::CancelIoEx(port, call.get());
        ::GetOverlappedResult(port, call.get(), &count, TRUE);
        return true;
    }
    if (!finished(port, stop, call, &count))
        return false;
    return events != 0 || stopped(stop, 0);
}

} // namespace

SerialLine::SerialLine(const QString &portName, QObject *parent)
    : LineTransport(parent)
    , m_portName(portName)
    , m_stopReading(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{}

SerialLine::~SerialLine()
{
    close();
    ::CloseHandle(m_stopReading);
}

void SerialLine::open(qint32 baudRate)
{
    if (m_portName.isEmpty())
        throw PortError(openFailureText(QSerialPort::DeviceNotFoundError, m_portName, {}));
    const QString device = QStringLiteral("\\\\.\\") + m_portName;
    m_handle = ::CreateFileW(reinterpret_cast<const wchar_t *>(device.utf16()),
                             GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        m_handle = nullptr;
        throw PortError(
            openFailureText(openError(::GetLastError()), m_portName, deviceFacts(m_portName)));
    }
    try {
        configure(baudRate);
    } catch (const PortError &) {
        ::CloseHandle(m_handle);
        m_handle = nullptr;
        throw;
    }
    m_open = true;
    m_readErrorsWithoutData = 0;
    ++m_generation;
    ::ResetEvent(m_stopReading);
    m_reader = std::thread(&SerialLine::readUntilStopped, this);
}

void SerialLine::configure(qint32 baudRate)
{
    if (!::SetupComm(m_handle, kQueueBytes, kQueueBytes))
        throw PortError(PortTexts::setupFailed());
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(m_handle, &dcb))
        throw PortError(PortTexts::lineSettingsFailed());
    dcb.BaudRate = DWORD(baudRate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    if (!::SetCommState(m_handle, &dcb))
        throw PortError(PortTexts::lineSettingsFailed());
    // A read takes what has come and returns at once; the reader waits for bytes apart. A write
    // is bounded by its own wait.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!::SetCommTimeouts(m_handle, &timeouts) || !::SetCommMask(m_handle, EV_RXCHAR))
        throw PortError(PortTexts::timeoutsFailed());
}

void SerialLine::close()
{
    m_open = false;
    if (m_reader.joinable()) {
        ::SetEvent(m_stopReading);
        m_reader.join();
    }
    if (m_handle) {
        ::CloseHandle(m_handle);
        m_handle = nullptr;
    }
}

void SerialLine::purge(bool input, bool output)
{
    DWORD flags = 0;
    if (input)
        flags |= PURGE_RXABORT | PURGE_RXCLEAR;
    if (output)
        flags |= PURGE_TXABORT | PURGE_TXCLEAR;
    if (!flags)
        return;
    const std::lock_guard lock(m_purging);
    if (input)
        ++m_generation;
    if (!::PurgeComm(m_handle, flags))
        failOrLose(PortTexts::purgeFailed() + QLatin1Char('\n') +
                   PortTexts::purgeHint().arg(m_portName, qt_error_string(int(::GetLastError()))));
}

void SerialLine::write(const QByteArray &bytes, int timeoutMs)
{
    Overlapped call;
    DWORD written = 0;
    if (!started(
            ::WriteFile(m_handle, bytes.constData(), DWORD(bytes.size()), nullptr, call.get())))
        failOrLose(PortTexts::writeFailed());
    // The wait is bounded; one the system ends early is no loss of the port.
    if (::WaitForSingleObject(call.event(), DWORD(timeoutMs)) != WAIT_OBJECT_0) {
        ::CancelIoEx(m_handle, call.get());
        ::GetOverlappedResult(m_handle, call.get(), &written, TRUE);
        failOrLose(PortTexts::writeFailed());
    }
    if (!::GetOverlappedResult(m_handle, call.get(), &written, FALSE) ||
        written != DWORD(bytes.size()))
        failOrLose(PortTexts::writeFailed());
}

void SerialLine::readUntilStopped()
{
    Overlapped call;
    char buffer[kReadChunk];
    // Until the system refuses it, the reader sleeps in the port's own wait for bytes.
    bool waitsWork = true;
    while (!stopped(m_stopReading, 0)) {
        DWORD count = 0;
        ::ResetEvent(call.event());
        if (!started(::ReadFile(m_handle, buffer, kReadChunk, nullptr, call.get())) ||
            !finished(m_handle, m_stopReading, call, &count))
            readFailed(::GetLastError());
        else if (count > 0)
            deliver(QByteArray(buffer, int(count)), readingGeneration());
        else if (waitsWork)
            waitsWork = waitForBytes(m_handle, m_stopReading);
        else
            stopped(m_stopReading, kPollMs);
    }
}

int SerialLine::readingGeneration()
{
    // Wine lets a read under way go on through a purge: what it brings after the purge is new.
    const std::lock_guard lock(m_purging);
    return m_generation;
}

void SerialLine::deliver(const QByteArray &bytes, int generation)
{
    QMetaObject::invokeMethod(
        this,
        [this, bytes, generation] {
            if (!m_open || generation != m_generation)
                return;
            m_readErrorsWithoutData = 0;
            emit received(bytes);
        },
        Qt::QueuedConnection);
}

void SerialLine::readFailed(unsigned long error)
{
    // A purge ends the read under way: the port is still there.
    if (error == ERROR_OPERATION_ABORTED)
        return;
    stopped(m_stopReading, kRetryMs);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_open &&
                (!deviceExists(m_portName) || ++m_readErrorsWithoutData >= kReadErrorsBeforeLoss))
                loseLine();
        },
        Qt::QueuedConnection);
}

void SerialLine::failOrLose(const QString &text)
{
    if (m_open && deviceExists(m_portName))
        throw PortError(text);
    loseLine();
    throw PortLostError();
}

void SerialLine::loseLine()
{
    if (!m_open)
        return;
    m_open = false;
    emit lost(PortTexts::readFailed());
}
