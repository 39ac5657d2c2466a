#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <deque>

// The last minutes of each measured parameter, for a trend. The span ends at the latest reading
// of any parameter, so the time axis moves with the readings, not with the clock.
class ReadingsHistory
{
public:
    static constexpr int kParameters = 3;
    static constexpr qint64 kDefaultSpanMs = 5 * 60 * 1000;

    struct Sample
    {
        qint64 timeMs;
        double value;
    };
    using Samples = std::deque<Sample>;
    // How a parameter's readings are written: its unit and the decimals its device shows.
    struct Description
    {
        QString unit;
        int decimals = 0;
    };

    explicit ReadingsHistory(qint64 spanMs = kDefaultSpanMs)
        : m_spanMs(spanMs)
    {}

    // A reading of parameter 1..3 taken at `timeMs`; other numbers are ignored.
    void add(int param, qint64 timeMs, double value);
    // The latest description of parameter 1..3; other numbers are ignored.
    void describe(int param, const Description &description);
    void clear();

    const Samples &samples(int param) const { return m_samples[param - 1]; }
    const Description &description(int param) const { return m_descriptions[param - 1]; }
    qint64 spanMs() const { return m_spanMs; }
    // The end of the span: the latest reading's time, 0 before any.
    qint64 latestMs() const { return m_latestMs; }

private:
    void dropOlderThan(qint64 startMs);

    qint64 m_spanMs;
    qint64 m_latestMs = 0;
    std::array<Samples, kParameters> m_samples;
    std::array<Description, kParameters> m_descriptions;
};
