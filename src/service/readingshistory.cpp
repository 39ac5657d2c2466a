/*
 * Keeps one time-ordered queue of samples per parameter. Each add appends its sample and then
 * trims every queue to the span that ends at the latest time seen.
 */
#include "readingshistory.h"

#include <algorithm>

void ReadingsHistory::add(int param, qint64 timeMs, double value)
{
    if (param < 1 || param > kParameters)
        return;
    m_samples[param - 1].push_back({timeMs, value});
    m_latestMs = std::max(m_latestMs, timeMs);
    // With a 300000 ms span and a latest time of 900000, samples earlier than 600000 are dropped
    // from all three queues.
    dropOlderThan(m_latestMs - m_spanMs);
}

void ReadingsHistory::describe(int param, const Description &description)
{
    if (param >= 1 && param <= kParameters)
        m_descriptions[param - 1] = description;
}

void ReadingsHistory::clear()
{
    for (Samples &samples : m_samples)
        samples.clear();
    m_latestMs = 0;
}

void ReadingsHistory::dropOlderThan(qint64 startMs)
{
    for (Samples &samples : m_samples) {
        while (!samples.empty() && samples.front().timeMs < startMs)
            samples.pop_front();
    }
}
