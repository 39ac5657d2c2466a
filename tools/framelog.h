#pragma once

#include <QByteArrayList>

#include <deque>

// The last frames a device received and how many it received in all: a simulator polled for days
// must not keep every frame.
class FrameLog
{
public:
    explicit FrameLog(qsizetype capacity)
        : m_capacity(capacity)
    {}

    void append(const QByteArray &frame)
    {
        if (qsizetype(m_frames.size()) == m_capacity)
            m_frames.pop_front();
        m_frames.push_back(frame);
        ++m_count;
    }

    void clear()
    {
        m_frames.clear();
        m_count = 0;
    }

    QByteArrayList frames() const { return {m_frames.begin(), m_frames.end()}; }
    qint64 count() const { return m_count; }

private:
    qsizetype m_capacity;
    std::deque<QByteArray> m_frames;
    qint64 m_count = 0;
};
