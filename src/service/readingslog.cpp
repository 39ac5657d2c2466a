/*
 * Writes the CSV header and then one row per reading to a QFile. A one-second timer flushes only
 * when rows have been written since the last flush, and close() stops that timer.
 */
#include "readingslog.h"

#include "localclock.h"
#include "outputfile.h"
#include "readingscsv.h"

ReadingsLog::ReadingsLog(QObject *parent)
    : QObject(parent)
{
    // The timer runs only while a file is open: open starts it and close stops it.
    m_flushTimer.setInterval(kFlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &ReadingsLog::flush);
}

ReadingsLog::~ReadingsLog()
{
    close();
}

bool ReadingsLog::open(const QString &path, Existing existing)
{
    // Any earlier file is closed first, so one log never holds two files.
    close();
    m_file.setFileName(path);
    m_error.clear();
    // NewOnly refuses an existing file in the same call that creates it: nothing can slip in
    // between a check and the opening.
    const QIODevice::OpenMode mode = existing == Existing::Refuse
                                         ? QIODevice::WriteOnly | QIODevice::NewOnly
                                         : QIODevice::WriteOnly | QIODevice::Truncate;
    if (auto why = OutputFile::open(m_file, mode)) {
        m_error = *why;
        return false;
    }
    // The header is flushed at once, so the file shows its header even before the first timer
    // tick.
    writeLine(ReadingsCsv::header());
    flush();
    m_flushTimer.start();
    return true;
}

void ReadingsLog::close()
{
    m_flushTimer.stop();
    // QFile::close flushes what is still buffered, so no separate flush is needed here.
    if (m_file.isOpen())
        m_file.close();
    m_unflushed = false;
}

QDateTime ReadingsLog::now()
{
    // Each thread gets its own clock, which is built on first use.
    thread_local LocalClock clock;
    return clock.now();
}

void ReadingsLog::write(const QDateTime &time, int param, double value, const QString &unit)
{
    // Rows given while no file is open are dropped.
    if (m_file.isOpen())
        writeLine(ReadingsCsv::row(time, param, value, unit));
}

void ReadingsLog::writeLine(const QString &line)
{
    m_file.write(line.toUtf8().append('\n'));
    m_unflushed = true;
}

void ReadingsLog::flush()
{
    if (m_unflushed)
        m_file.flush();
    m_unflushed = false;
}
