#pragma once

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QTimer>

// The readings log file: the CSV header, then one row per reading. Rows reach the disk at least
// once a second, so a crash of the program loses at most the last second. An existing file is
// replaced only when the caller says so.
class ReadingsLog : public QObject
{
    Q_OBJECT

public:
    enum class Existing { Refuse, Replace };
    static constexpr int kFlushIntervalMs = 1000;

    explicit ReadingsLog(QObject *parent = nullptr);
    ~ReadingsLog() override;

    // Starts the file with the header. Returns false, touching nothing, when the file exists and
    // `existing` is Refuse, when the name is not a regular file's, or when it cannot be written;
    // errorString() says why.
    bool open(const QString &path, Existing existing = Existing::Refuse);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    // Why open() failed.
    QString errorString() const { return m_error; }

    // The local time with its offset from UTC, so that a row says which time it is.
    static QDateTime now();

    void write(const QDateTime &time, int param, double value, const QString &unit);

private:
    void writeLine(const QString &line);
    void flush();

    QFile m_file;
    QString m_error;
    QTimer m_flushTimer;
    bool m_unflushed = false;
};
