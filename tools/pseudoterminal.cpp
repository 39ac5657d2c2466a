/*
 * Manages a POSIX pseudo-terminal pair: open creates both ends in raw mode with a non-blocking
 * master and keeps an extra slave descriptor, link adds a symlink, and close undoes both, so open
 * and close may be repeated. The I/O methods work only on the master, each doing nothing or
 * failing once it is closed.
 */
#include "pseudoterminal.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open()
{
    // Reopening first closes the old pair and symlink.
    close();
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Both ends go raw so bytes pass unchanged, without echo or line editing; the master is made
    // non-blocking so reads and writes return at once.
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    ::tcgetattr(master, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(master, TCSANOW, &settings);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // A child process (the program under test, say) must not inherit them, or closing here
    // would no longer make the port vanish.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_master = master;
    m_slaveKeepAlive = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    return true;
}

bool PseudoTerminal::link(const QString &linkPath)
{
    // QFile::link fails when the link name already exists, hence the removal first.
    QFile::remove(linkPath);
    if (!QFile::link(m_slavePath, linkPath)) {
        m_error = QStringLiteral("cannot create link %1").arg(linkPath);
        return false;
    }
    m_link = linkPath;
    return true;
}

void PseudoTerminal::close()
{
    if (!m_link.isEmpty())
        QFile::remove(m_link);
    m_link.clear();
    if (m_slaveKeepAlive >= 0)
        ::close(m_slaveKeepAlive);
    if (m_master >= 0)
        ::close(m_master);
    m_slaveKeepAlive = -1;
    m_master = -1;
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    // Nobody may be reading the slave side; give up rather than wait for ever on a full queue.
    constexpr int kMaxWaits = 5000; // of 200 µs: one second without progress
    qsizetype done = 0;
    int waits = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        // Progress resets the wait count, so only a full second without a byte taken fails; any
        // other error, or a write of zero, fails at once.
        if (n > 0) {
            done += n;
            waits = 0;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR) && ++waits <= kMaxWaits) {
            QThread::usleep(200);
        } else {
            return false;
        }
    }
    return done == bytes.size();
}

void PseudoTerminal::offer(const QByteArray &bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    [[maybe_unused]] const auto written =
        ::write(m_master, bytes.constData(), size_t(bytes.size()));
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray result;
    char chunk[512];
    while (m_master >= 0) {
        // Reads until the queue is empty, leaving errno as the last read set it for the caller to
        // inspect.
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        result.append(chunk, n);
    }
    return result;
}
