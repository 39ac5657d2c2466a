#include "simulator.h"

#include "pseudoterminal.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <random>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Silence on the line after which collected bytes that made no frame are dropped.
constexpr int kIdleGapMs = 20;
// Bytes that never pause are dropped once this many have piled up.
constexpr qsizetype kMaxPending = 1024;
constexpr qint64 kNsPerMs = 1'000'000;
constexpr qint64 kNsPerSecond = 1'000'000'000;

// A single-shot timer to the nanosecond: a paced reply must end at its wire time, and a QTimer
// rounds every byte's wait up to a whole millisecond.
class NanosecondTimer : public QObject
{
public:
    explicit NanosecondTimer(std::function<void()> onTimeout)
        : m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
        , m_notifier(m_fd, QSocketNotifier::Read)
        , m_onTimeout(std::move(onTimeout))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            uint64_t expirations = 0;
            if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations)
                m_onTimeout();
        });
    }
    ~NanosecondTimer() override { ::close(m_fd); }

    void start(qint64 ns)
    {
        // A zero it_value would disarm the timer instead of firing at once.
        ns = std::max<qint64>(ns, 1);
        const itimerspec due{{0, 0}, {time_t(ns / kNsPerSecond), long(ns % kNsPerSecond)}};
        ::timerfd_settime(m_fd, 0, &due, nullptr);
    }

private:
    int m_fd;
    QSocketNotifier m_notifier;
    std::function<void()> m_onTimeout;
};

} // namespace

struct IndicatorSimulator::Shared
{
    Shared()
        : device(defaultClock())
    {}

    static IndicatorDevice::Clock defaultClock()
    {
        QElapsedTimer sinceStart;
        sinceStart.start();
        return [sinceStart] { return sinceStart.elapsed(); };
    }

    mutable QMutex mutex;
    IndicatorDevice device;
    Faults faults;
    std::mt19937_64 random;
    bool silent = false;
    Trace trace;
    QByteArrayList received;
    PseudoTerminal pty;
    QString portPath;
    QString slavePath;
    QString error;
};

// Lives on the simulator's thread: reads the line, cuts frames, has the device answer them and
// puts the replies on the line with their faults.
class IndicatorSimulator::Worker : public QObject
{
public:
    explicit Worker(Shared &shared)
        : m_shared(shared)
    {}

    void begin();
    void end();

private:
    // A piece of a reply: sent no earlier than earliestNs and no sooner than gapNs after the piece
    // before it; `done` runs once its last byte is out.
    struct Segment
    {
        QByteArray bytes;
        qint64 earliestNs = 0;
        qint64 gapNs = 0;
        int baud = 0;
        std::function<void()> done;
        qint64 startNs = -1;
        qsizetype written = 0;
    };

    void readLine();
    void lineIdle();
    // With the mutex held.
    void respond(const IndicatorDevice::Outcome &outcome);
    bool chance(double probability);
    int uniform(int low, int high);
    QByteArrayList pieces(const QByteArray &bytes);
    void send();
    void traceBytes(bool incoming, const QByteArrayList &chunks);

    Shared &m_shared;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_idle = nullptr;
    NanosecondTimer *m_sendTimer = nullptr;
    QElapsedTimer m_line;
    qint64 m_lineFreeNs = 0;
    QByteArray m_pending;
    std::deque<Segment> m_out;
};

void IndicatorSimulator::Worker::begin()
{
    m_line.start();
    m_notifier = new QSocketNotifier(m_shared.pty.masterFd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Worker::readLine);
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleGapMs);
    connect(m_idle, &QTimer::timeout, this, &Worker::lineIdle);
    m_sendTimer = new NanosecondTimer([this] { send(); });
}

void IndicatorSimulator::Worker::end()
{
    // Deleted here, on their own thread.
    delete m_notifier;
    delete m_idle;
    delete m_sendTimer;
    m_notifier = nullptr;
    m_out.clear();
    QMutexLocker lock(&m_shared.mutex);
    m_shared.pty.close();
}

void IndicatorSimulator::Worker::readLine()
{
    errno = 0;
    const QByteArray bytes = m_shared.pty.readAvailable();
    if (bytes.isEmpty()) {
        // Readable but nothing to read: the line is gone; stop listening rather than spin.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            m_notifier->setEnabled(false);
        return;
    }
    m_pending += bytes;
    m_idle->start();
    QByteArrayList frames;
    {
        QMutexLocker lock(&m_shared.mutex);
        for (auto scan = m_shared.device.scan(m_pending); scan.kind == IndicatorDevice::Scan::Frame;
             scan = m_shared.device.scan(m_pending)) {
            const QByteArray frame = m_pending.left(scan.length);
            m_pending.remove(0, scan.length);
            frames << frame;
            m_shared.received << frame;
            if (!m_shared.silent)
                respond(m_shared.device.handleFrame(frame));
        }
    }
    traceBytes(true, frames);
    send();
    if (m_pending.size() > kMaxPending)
        lineIdle();
}

void IndicatorSimulator::Worker::lineIdle()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_pending, {});
    {
        QMutexLocker lock(&m_shared.mutex);
        m_shared.received << bytes;
        if (!m_shared.silent)
            respond(m_shared.device.handleIdle(bytes));
    }
    traceBytes(true, {bytes});
    send();
}

void IndicatorSimulator::Worker::respond(const IndicatorDevice::Outcome &outcome)
{
    if (outcome.reply.isEmpty())
        return;
    const Faults &faults = m_shared.faults;
    QByteArrayList parts;
    if (!chance(faults.drop)) {
        QByteArray bytes = outcome.reply;
        if (chance(faults.corrupt))
            bytes[uniform(0, int(bytes.size()) - 1)] ^= char(1 << uniform(0, 7));
        for (int i = 0; i < faults.extra; ++i)
            bytes.append(char(uniform(0, 255)));
        parts = faults.split ? pieces(bytes) : QByteArrayList{bytes};
    } else {
        parts = {QByteArray()}; // lost on the line, but the device thinks it sent it
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        Segment segment{parts[i], 0, 0, faults.baud, {}};
        if (i == 0)
            segment.earliestNs = m_line.nsecsElapsed() + faults.delayMs * kNsPerMs;
        else
            segment.gapNs = uniform(30, 100) * kNsPerMs;
        m_out.push_back(segment);
    }
    if (const auto protocol = outcome.protocolAfter) {
        m_out.back().done = [this, protocol] {
            QMutexLocker lock(&m_shared.mutex);
            m_shared.device.state().protocol = *protocol;
        };
    }
}

bool IndicatorSimulator::Worker::chance(double probability)
{
    return probability > 0.0 &&
           std::uniform_real_distribution<double>(0.0, 1.0)(m_shared.random) < probability;
}

int IndicatorSimulator::Worker::uniform(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_shared.random);
}

// Two or three non-empty pieces.
QByteArrayList IndicatorSimulator::Worker::pieces(const QByteArray &bytes)
{
    const int count = std::min(uniform(2, 3), int(bytes.size()));
    QList<int> cuts;
    while (cuts.size() < count - 1) {
        const int cut = uniform(1, int(bytes.size()) - 1);
        if (!cuts.contains(cut))
            cuts << cut;
    }
    std::sort(cuts.begin(), cuts.end());
    cuts << int(bytes.size());
    QByteArrayList result;
    int from = 0;
    for (int cut : cuts) {
        result << bytes.mid(from, cut - from);
        from = cut;
    }
    return result;
}

void IndicatorSimulator::Worker::send()
{
    while (!m_out.empty()) {
        Segment &segment = m_out.front();
        const qint64 now = m_line.nsecsElapsed();
        if (segment.startNs < 0)
            segment.startNs = std::max(segment.earliestNs, m_lineFreeNs + segment.gapNs);
        const qint64 byteNs = segment.baud > 0 ? 10 * kNsPerSecond / segment.baud : 0;
        const qsizetype size = segment.bytes.size();
        const qsizetype due = now < segment.startNs ? 0
                              : byteNs > 0
                                  ? std::min<qsizetype>(size, (now - segment.startNs) / byteNs)
                                  : size;
        if (due > segment.written) {
            m_shared.pty.write(segment.bytes.mid(segment.written, due - segment.written));
            segment.written = due;
        }
        if (now < segment.startNs || segment.written < size) {
            const qint64 next = segment.startNs + (segment.written + 1) * byteNs;
            m_sendTimer->start(std::max(next, segment.startNs) - now);
            return;
        }
        m_lineFreeNs = byteNs > 0 ? segment.startNs + size * byteNs : now;
        const Segment sent = std::move(segment);
        m_out.pop_front();
        if (!sent.bytes.isEmpty())
            traceBytes(false, {sent.bytes});
        if (sent.done)
            sent.done();
    }
}

void IndicatorSimulator::Worker::traceBytes(bool incoming, const QByteArrayList &chunks)
{
    Trace trace;
    {
        QMutexLocker lock(&m_shared.mutex);
        trace = m_shared.trace;
    }
    if (!trace)
        return;
    for (const QByteArray &chunk : chunks)
        trace(incoming, chunk);
}

IndicatorSimulator::IndicatorSimulator()
    : m_shared(std::make_unique<Shared>())
{}

IndicatorSimulator::~IndicatorSimulator()
{
    close();
}

bool IndicatorSimulator::start(const QString &linkPath)
{
    close();
    PseudoTerminal &pty = m_shared->pty;
    {
        QMutexLocker lock(&m_shared->mutex);
        if (!pty.open() || (!linkPath.isEmpty() && !pty.link(linkPath))) {
            m_shared->error = pty.errorString();
            pty.close();
            return false;
        }
        m_shared->portPath = pty.portPath();
        m_shared->slavePath = pty.slavePath();
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("indicator-sim"));
    m_worker = std::make_unique<Worker>(*m_shared);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(m_worker.get(), &Worker::begin, Qt::BlockingQueuedConnection);
    return true;
}

void IndicatorSimulator::close()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_worker.get(), &Worker::end, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_worker.reset();
    m_thread.reset();
}

bool IndicatorSimulator::isRunning() const
{
    return m_thread != nullptr;
}

QString IndicatorSimulator::portPath() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->portPath;
}

QString IndicatorSimulator::slavePath() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->slavePath;
}

QString IndicatorSimulator::errorString() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->error;
}

void IndicatorSimulator::setFaults(const Faults &faults, quint64 seed)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->faults = faults;
    m_shared->random.seed(seed);
}

Faults IndicatorSimulator::faults() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->faults;
}

void IndicatorSimulator::setSilent(bool silent)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->silent = silent;
}

void IndicatorSimulator::setTrace(Trace trace)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->trace = std::move(trace);
}

DeviceState IndicatorSimulator::state() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->device.state();
}

void IndicatorSimulator::updateState(const std::function<void(DeviceState &)> &change)
{
    QMutexLocker lock(&m_shared->mutex);
    change(m_shared->device.state());
}

void IndicatorSimulator::setState(const DeviceState &state)
{
    updateState([&](DeviceState &s) {
        s = state;
        s.info = state.info.leftJustified(DeviceState::kInfoSize, '\0', true);
    });
}

void IndicatorSimulator::setAddress(uint16_t address)
{
    updateState([=](DeviceState &s) { s.address = address; });
}

void IndicatorSimulator::setProtocol(uint8_t protocol)
{
    updateState([=](DeviceState &s) { s.protocol = protocol; });
}

void IndicatorSimulator::setFactoryNumberLocked(bool locked)
{
    updateState([=](DeviceState &s) { s.factoryNumberLocked = locked; });
}

void IndicatorSimulator::setParameterCount(int count)
{
    const auto bounded = uint8_t(std::clamp(count, 1, int(DeviceState::kMaxParameters)));
    updateState([=](DeviceState &s) { s.parameterCount = bounded; });
}

void IndicatorSimulator::setClock(IndicatorDevice::Clock clock)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->device.setClock(std::move(clock));
}

QByteArrayList IndicatorSimulator::receivedFrames() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->received;
}

void IndicatorSimulator::clearReceived()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->received.clear();
}
