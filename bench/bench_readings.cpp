// Latency of the readings view: from a complete GetVal reply in the port's queue to the end of the
// paint of the last digit it changed. The whole main window polls the simulator over a
// pseudo-terminal, shown on the offscreen platform.

#include "digit.h"
#include "pollingwindow.h"
#include "serialport.h"
#include "simulator.h"

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kReadings = 5000;
constexpr int kWarmUp = 100; // first readings, not counted
constexpr int kPollMs = 1;
// The simulator's clock moves this far per reading, so that nearly every reading changes a digit.
constexpr qint64 kClockStepMs = 997;
constexpr int kRunLimitMs = 300000;

// Times each reading: from the port's notice that completed a reply while polling to the end of
// the last digit paint before the next such notice. Readings that change no digit are only
// counted.
class ReadingProbe : public QObject
{
public:
    explicit ReadingProbe(const ExchangeData &data)
        : m_data(data)
    {
        m_clock.start();
    }

    // Before the window's own start-up, so that the port's notice reaches the probe before the
    // exchange engine, which wakes its worker on it.
    void watch(Tz &window)
    {
        connect(window.findChild<SerialPort *>(QStringLiteral("ComPort")), &SerialPort::rxChar,
                this, &ReadingProbe::received);
        for (TDigit *digit : window.findChildren<TDigit *>())
            digit->installEventFilter(this);
    }

    bool enough() const { return m_samples.size() >= kWarmUp + kReadings; }
    std::vector<qint64> samples() const
    {
        return {m_samples.begin() + kWarmUp, m_samples.begin() + kWarmUp + kReadings};
    }
    int unchanged() const { return m_unchanged; }

protected:
    // Paints the digit here, so that the end of its paint can be timed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        watched->event(event);
        if (m_replyComplete >= 0)
            m_latency = m_clock.nsecsElapsed() - m_replyComplete;
        return true;
    }

private:
    bool polling() const { return m_data.exchangeState == ExchangeState::Polling; }

    void received(int count)
    {
        if (!polling() || count < m_data.CurrentQuery.LengthIn)
            return;
        // The reading before this one is drawn by now.
        if (m_latency >= 0)
            m_samples.push_back(m_latency);
        else if (m_replyComplete >= 0)
            ++m_unchanged;
        m_latency = -1;
        m_replyComplete = m_clock.nsecsElapsed();
    }

    const ExchangeData &m_data;
    QElapsedTimer m_clock;
    qint64 m_replyComplete = -1;
    qint64 m_latency = -1;
    std::vector<qint64> m_samples;
    int m_unchanged = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    preferOffscreen();
    QApplication app(argc, argv);
    IndicatorSimulator simulator;
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    auto now = std::make_shared<std::atomic<qint64>>(0);
    simulator.setClock([now] { return now->fetch_add(kClockStepMs); });

    PollingWindow polling(simulator.portPath(), kPollMs);
    const ExchangeData &data = polling.window().exchangeData();
    ReadingProbe probe(data);
    probe.watch(polling.window());
    polling.startReadings(simulator.state().address);
    if (!waitUntil([&] { return probe.enough(); }, kRunLimitMs))
        qFatal("too few readings");

    const Figures figures = summarize(probe.samples());
    std::printf("readings: %d\n", kReadings);
    std::printf("readings reply to paint median: %.1f us\n", figures.medianUs);
    std::printf("readings reply to paint p99: %.1f us\n", figures.p99Us);
    std::printf("readings that changed no digit: %d\n", probe.unchanged());
    std::printf("readings failed polls: %d\n", data.NoReplyCount + data.CrcErrorCount);
    return 0;
}
