#pragma once

#include <QString>

// A pseudo-terminal pair: the master side is read and written here, the slave side is opened by
// the program under test as if it were a serial port. Optionally a symlink points at the slave.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Opens a new pair in raw mode; returns false (with errorString()) on failure.
    bool open();
    // Creates (replacing) a symlink at linkPath pointing at the slave device.
    bool link(const QString &linkPath);
    // Closes both sides and removes the symlink; the program on the slave side then sees the
    // port vanish.
    void close();

    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    // The slave device path, or the symlink when one was made.
    QString portPath() const { return m_link.isEmpty() ? m_slavePath : m_link; }
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_error; }
    // The speed the program on the slave side has set, in bit/s (38400 until it sets one); -1
    // when unknown. A pty moves bytes at no speed, but keeps the setting.
    int slaveSpeed() const;

    // Master-side I/O, non-blocking. write() writes the whole block (retrying on EAGAIN).
    bool write(const QByteArray &bytes);
    // Writes what the terminal takes now and drops the rest: for a side nobody may be reading.
    void offer(const QByteArray &bytes);
    QByteArray readAvailable();

private:
    int m_master = -1;
    int m_slaveKeepAlive = -1; // keeps the slave side existing while nobody else has it open
    QString m_slavePath;
    QString m_link;
    QString m_error;
};
