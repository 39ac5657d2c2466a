/*
 * Simulates several indicator devices sharing one serial line behind a pseudo-terminal. The public
 * methods, called from the owner's thread, change the shared state under one mutex, while a Worker
 * on its own thread reads what the program writes, lets each device that hears the line speed cut
 * frames from its pending bytes and answer them, and paces the replies back byte by byte with the
 * chosen faults. An optional second pseudo-terminal, the tap, carries a copy of everything on the
 * line. start must come before any traffic, and close waits until the worker has shut its objects
 * down on its own thread.
 */
#include "simulator.h"

#include "deviceframes.h"
#include "finetimer.h"
#include "framelog.h"
#include "latencytimer.h"
#include "pseudoterminal.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <random>

namespace {

// Silence on the line after which collected bytes that made no frame are dropped.
constexpr int kIdleGapMs = 20;
// Silence that ends whatever came before, as on a real line: a program sends each frame in one
// go, and bytes that made no frame for one device (another protocol's request, say) must not
// swallow the next frame. A reply on the line ends it too.
constexpr qint64 kFrameGapNs = 3'000'000;
constexpr qint64 kNsPerMs = 1'000'000;
constexpr qint64 kNsPerSecond = 1'000'000'000;

// Of two paces in bit/s (0: none), the one that holds a reply back more.
int slower(int baud, int other)
{
    // Zero means unpaced: slower(0, 9600) is 9600, slower(19200, 9600) is 9600, and slower(0, 0)
    // stays 0.
    return baud == 0 ? other : other == 0 ? baud : std::min(baud, other);
}

// What the line carries when several devices reply at once: their bytes, aligned at the start,
// ANDed (a driven space beats a mark, as far as one can say of two drivers fighting), the longest
// reply's tail alone. Should one reply's bits cover the others' and leave a frame that checks, its
// last byte is inverted: several answers never read as one.
QByteArray collision(const QByteArrayList &replies)
{
    QByteArray mix;
    for (const QByteArray &reply : replies) {
        // Replies of 3 and 5 bytes give 3 ANDed bytes and the longer one's last 2; 0x0F with 0x3C
        // makes 0x0C.
        for (qsizetype i = 0; i < reply.size(); ++i) {
            if (i < mix.size())
                mix[i] = char(mix[i] & reply[i]);
            else
                mix.append(reply[i]);
        }
    }
    if (hasGoodCrc(mix, mix.size()))
        mix.back() = char(~mix.back());
    return mix;
}

// The information text always has its full length.
DeviceState withFullInfo(DeviceState state)
{
    // Pads with zero bytes up to kInfoSize and truncates longer text.
    state.info = state.info.leftJustified(DeviceState::kInfoSize, '\0', true);
    return state;
}

// A device on the line, with what it has heard so far.
struct Station
{
    Station(const LineDevice &line, IndicatorDevice::Clock clock)
        : device(std::move(clock))
        , baud(line.baud)
        , answerDelayMs(line.answerDelayMs)
        , answerAs(line.answerAs)
    {
        device.state() = withFullInfo(line.state);
    }

    // Baud 0 hears any speed; otherwise only an exact match, so an unknown line speed of -1
    // reaches only baud-0 devices.
    bool hears(int lineSpeed) const { return baud == 0 || baud == lineSpeed; }

    IndicatorDevice device;
    int baud = 0;
    int answerDelayMs = 0;
    uint16_t answerAs = 0;
    // Bytes heard since the last frame was cut or the last drop.
    QByteArray pending;
    FrameLog received{IndicatorSimulator::kKeptFrames};
};

// The reply as a unit answering in another's name sends it.
IndicatorDevice::Outcome answeredAs(const Station &station, IndicatorDevice::Outcome outcome)
{
    QByteArray &reply = outcome.reply;
    // Drops the two trailing bytes, swaps in the other address and seals again; byte 1 changes
    // only for native replies, whose address takes two bytes.
    reply.chop(2);
    reply[0] = char(lowByte(station.answerAs));
    if (station.device.state().protocol == kProtocolNative)
        reply[1] = char(highByte(station.answerAs));
    reply = sealed(reply);
    return outcome;
}

} // namespace

struct IndicatorSimulator::Shared
{
    Shared()
        : clock(defaultClock())
    {
        // One default device, so a simulator without setDevices still answers.
        stations.emplace_back(LineDevice{}, clock);
    }

    static IndicatorDevice::Clock defaultClock()
    {
        // The clock gives milliseconds since this Shared was built, from a copy of the started
        // timer.
        QElapsedTimer sinceStart;
        sinceStart.start();
        return [sinceStart] { return sinceStart.elapsed(); };
    }

    // at() throws std::out_of_range for an index past the devices.
    Station &station(int device) { return stations.at(std::size_t(device)); }
    const Station &station(int device) const { return stations.at(std::size_t(device)); }

    // Guards every field below; mutable so the const getters can lock it. QMutex is not recursive,
    // so no code may take it twice.
    mutable QMutex mutex;
    IndicatorDevice::Clock clock;
    std::vector<Station> stations;
    Faults faults;
    // Reseeded by setFaults, so one seed and the same traffic give the same fault draws.
    std::mt19937_64 random;
    bool silent = false;
    Trace trace;
    PseudoTerminal pty;
    bool tapWanted = false;
    QString tapLink;
    PseudoTerminal tap;
    // Bytes read back from the tap's master, that is, what a listener on it wrote.
    qint64 tapReceived = 0;
    QString portPath;
    QString slavePath;
    QString error;
};

// Lives on the simulator's thread: reads the line, has every device that hears it cut frames and
// answer them, and puts the replies on the line with their faults.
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
        // -1 until send first reaches the segment and fixes its start.
        qint64 startNs = -1;
        // Bytes of this segment already handed to the program.
        qsizetype written = 0;
    };
    // A device's outcome of one frame.
    struct Answer
    {
        std::size_t station = 0;
        IndicatorDevice::Outcome outcome;
    };
    // Per frame: the answers that go out at the same moment.
    using Rounds = std::vector<std::vector<Answer>>;

    void readLine();
    // Bytes the program sent at lineSpeed, as the devices get them.
    void hearLine(const QByteArray &bytes, int lineSpeed);
    void readTap();
    // What the line carries, as the tap hears it through an adapter of its own.
    void overhear(const QByteArray &bytes);
    void lineIdle();
    // With the mutex held. `heard` collects what to trace, each once.
    static void hear(Station &station, const QByteArray &bytes, QByteArrayList &heard);
    // Bytes that made no frame: one entry, and the device's answer to them if any.
    void dropPending(Rounds &rounds, std::size_t round, std::size_t station, QByteArrayList &heard);
    void answer(Rounds &rounds, std::size_t round, std::size_t station,
                const IndicatorDevice::Outcome &outcome);
    // Answers of devices that take different times to answer go out one after another.
    void respond(const std::vector<Answer> &answers);
    void respondTogether(const std::vector<Answer> &answers, int answerDelayMs);
    void putNoiseAfter();
    Faults currentFaults() const;
    // Through the adapter, to the program.
    void toProgram(const QByteArray &bytes);
    bool chance(double probability);
    int uniform(int low, int high);
    QByteArrayList pieces(const QByteArray &bytes);
    void send();
    void traceBytes(bool incoming, const QByteArrayList &chunks);

    Shared &m_shared;
    QSocketNotifier *m_notifier = nullptr;
    QSocketNotifier *m_tapNotifier = nullptr;
    QTimer *m_idle = nullptr;
    FineTimer *m_sendTimer = nullptr;
    LatencyTimer *m_toDevices = nullptr;
    LatencyTimer *m_toProgram = nullptr;
    LatencyTimer *m_toTap = nullptr;
    QElapsedTimer m_line;
    qint64 m_lineFreeNs = 0;
    qint64 m_lastHeardNs = 0;
    qint64 m_lastSentNs = 0;
    std::deque<Segment> m_out;
};

void IndicatorSimulator::Worker::begin()
{
    // Runs on the worker thread through a blocking call, so the notifiers and timers created here
    // belong to that thread and exist before start returns.
    m_line.start();
    m_notifier = new QSocketNotifier(m_shared.pty.masterFd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Worker::readLine);
    if (m_shared.tap.isOpen()) {
        m_tapNotifier = new QSocketNotifier(m_shared.tap.masterFd(), QSocketNotifier::Read, this);
        connect(m_tapNotifier, &QSocketNotifier::activated, this, &Worker::readTap);
    }
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleGapMs);
    connect(m_idle, &QTimer::timeout, this, &Worker::lineIdle);
    // FineTimer has no parent; end deletes it with the rest.
    m_sendTimer = new FineTimer;
    connect(m_sendTimer, &FineTimer::timeout, this, &Worker::send);
    m_toDevices = new LatencyTimer(m_line, this);
    m_toProgram = new LatencyTimer(m_line, this);
    m_toTap = new LatencyTimer(m_line, this);
}

void IndicatorSimulator::Worker::end()
{
    // Deleted here, on their own thread.
    delete m_notifier;
    delete m_tapNotifier;
    delete m_idle;
    delete m_sendTimer;
    delete m_toDevices;
    delete m_toProgram;
    delete m_toTap;
    m_notifier = nullptr;
    m_tapNotifier = nullptr;
    // Queued replies are dropped, and their done callbacks, with any protocol switch, never run.
    m_out.clear();
    // The ptys close under the mutex because putOnLine writes to them under it from another
    // thread.
    QMutexLocker lock(&m_shared.mutex);
    m_shared.pty.close();
    m_shared.tap.close();
}

void IndicatorSimulator::Worker::readLine()
{
    // errno is cleared so a stale value is not read; an empty read with errno 0 means read
    // returned 0.
    errno = 0;
    const QByteArray bytes = m_shared.pty.readAvailable();
    if (bytes.isEmpty()) {
        // Readable but nothing to read: the line is gone; stop listening rather than spin.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            m_notifier->setEnabled(false);
        return;
    }
    // Read as soon as the bytes are there, so still the speed they were sent at.
    const int lineSpeed = m_shared.pty.slaveSpeed();
    const Faults faults = currentFaults();
    // The echo goes back through the same latency as replies.
    if (faults.echo)
        toProgram(bytes);
    // Devices hear the bytes through m_toDevices, whose period is first set to the current fault
    // latency.
    m_toDevices->setPeriodMs(faults.latencyMs);
    m_toDevices->pass([this, bytes, lineSpeed] { hearLine(bytes, lineSpeed); });
}

void IndicatorSimulator::Worker::hearLine(const QByteArray &bytes, int lineSpeed)
{
    overhear(bytes);
    const qint64 now = m_line.nsecsElapsed();
    const qint64 lastHeard = std::exchange(m_lastHeardNs, now);
    // A reply sent since the last bytes, or 3 ms of silence, ends what came before: with bytes at
    // 0 ms and 5 ms, the leftovers of the first are dropped before the second are added.
    if (m_lastSentNs > lastHeard || now - lastHeard >= kFrameGapNs)
        lineIdle();
    // Restarting the idle timer makes 20 ms more silence drop leftovers too.
    m_idle->start();
    QByteArrayList heard;
    {
        QMutexLocker lock(&m_shared.mutex);
        Rounds rounds;
        for (std::size_t i = 0; i < m_shared.stations.size(); ++i) {
            Station &station = m_shared.stations[i];
            if (!station.hears(lineSpeed))
                continue;
            station.pending += bytes;
            // The n-th frame each device cuts goes in round n, so answers to the same frame
            // collide while answers to successive frames go out in order.
            std::size_t round = 0;
            auto scan = station.device.scan(station.pending);
            for (; scan.kind == IndicatorDevice::Scan::Frame;
                 scan = station.device.scan(station.pending)) {
                const QByteArray frame = station.pending.left(scan.length);
                station.pending.remove(0, scan.length);
                hear(station, frame, heard);
                // A silent simulator still records frames but answers none.
                if (!m_shared.silent)
                    answer(rounds, round, i, station.device.handleFrame(frame));
                ++round;
            }
            // Nothing more can make these bytes a frame: the device has its say on them now, as
            // it would at the silence that follows them.
            if (scan.kind == IndicatorDevice::Scan::NotAFrame)
                dropPending(rounds, round, i, heard);
        }
        // respond runs with the mutex held; it reads faults and stations directly.
        for (const auto &answers : rounds)
            respond(answers);
    }
    traceBytes(true, heard);
    // Starts sending now in case an answer is already due.
    send();
}

void IndicatorSimulator::Worker::readTap()
{
    errno = 0;
    const QByteArray bytes = m_shared.tap.readAvailable();
    if (bytes.isEmpty()) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            m_tapNotifier->setEnabled(false);
        return;
    }
    QMutexLocker lock(&m_shared.mutex);
    m_shared.tapReceived += bytes.size();
}

void IndicatorSimulator::Worker::overhear(const QByteArray &bytes)
{
    // A listener that does not read must not hold up the line: what the tap cannot take is lost.
    m_toTap->setPeriodMs(currentFaults().latencyMs);
    m_toTap->pass([this, bytes] { m_shared.tap.offer(bytes); });
}

void IndicatorSimulator::Worker::lineIdle()
{
    QByteArrayList heard;
    {
        QMutexLocker lock(&m_shared.mutex);
        Rounds rounds;
        for (std::size_t i = 0; i < m_shared.stations.size(); ++i) {
            // Every device's leftovers are dropped in round 0, so their answers to them go out
            // together.
            if (!m_shared.stations[i].pending.isEmpty())
                dropPending(rounds, 0, i, heard);
        }
        for (const auto &answers : rounds)
            respond(answers);
    }
    traceBytes(true, heard);
    send();
}

void IndicatorSimulator::Worker::hear(Station &station, const QByteArray &bytes,
                                      QByteArrayList &heard)
{
    station.received.append(bytes);
    // Bytes heard by several devices, or repeated within one call, are traced once.
    if (!heard.contains(bytes))
        heard << bytes;
}

void IndicatorSimulator::Worker::dropPending(Rounds &rounds, std::size_t round, std::size_t station,
                                             QByteArrayList &heard)
{
    Station &dropping = m_shared.stations[station];
    // exchange empties pending before the device sees the bytes.
    const QByteArray bytes = std::exchange(dropping.pending, {});
    hear(dropping, bytes, heard);
    if (!m_shared.silent)
        answer(rounds, round, station, dropping.device.handleIdle(bytes));
}

void IndicatorSimulator::Worker::answer(Rounds &rounds, std::size_t round, std::size_t station,
                                        const IndicatorDevice::Outcome &outcome)
{
    // An empty reply means the device stays silent.
    if (outcome.reply.isEmpty())
        return;
    if (rounds.size() <= round)
        rounds.resize(round + 1);
    const Station &answering = m_shared.stations[station];
    // answeredAs rewrites the address only when the station answers in another's name.
    rounds[round].push_back(
        {station, answering.answerAs == 0 ? outcome : answeredAs(answering, outcome)});
}

void IndicatorSimulator::Worker::respond(const std::vector<Answer> &answers)
{
    // std::map orders groups by ascending delay, so with delays 0, 0 and 5 the two 0 ms answers
    // collide and the 5 ms answer is queued after them; noise follows the whole round.
    std::map<int, std::vector<Answer>> byDelay;
    for (const Answer &answer : answers)
        byDelay[m_shared.stations[answer.station].answerDelayMs].push_back(answer);
    for (const auto &[answerDelayMs, together] : byDelay)
        respondTogether(together, answerDelayMs);
    putNoiseAfter();
}

void IndicatorSimulator::Worker::respondTogether(const std::vector<Answer> &answers,
                                                 int answerDelayMs)
{
    // Faults are read without locking because every caller already holds the mutex.
    const Faults &faults = m_shared.faults;
    QByteArrayList replies;
    int baud = faults.baud;
    for (const Answer &answer : answers) {
        replies << answer.outcome.reply;
        // The group is paced at its slowest: fault baud 0 with stations at 9600 and 19200 gives
        // 9600.
        baud = slower(baud, m_shared.stations[answer.station].baud);
    }
    QByteArrayList parts;
    if (!chance(faults.drop)) {
        QByteArray bytes = replies.size() == 1 ? replies.front() : collision(replies);
        // Flips one random bit of one random byte; the bytes are never empty, as answer drops
        // empty replies.
        if (chance(faults.corrupt))
            bytes[uniform(0, int(bytes.size()) - 1)] ^= char(1 << uniform(0, 7));
        for (int i = 0; i < faults.extra; ++i)
            bytes.append(char(uniform(0, 255)));
        parts = faults.split ? pieces(bytes) : QByteArrayList{bytes};
    } else {
        parts = {QByteArray()}; // lost on the line, but the devices think they sent it
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        Segment segment{parts[i], 0, 0, baud, {}};
        // The first piece waits the fault delay plus the group's answer delay from now; later
        // pieces follow 30 to 100 ms after the previous one leaves the line.
        if (i == 0)
            segment.earliestNs =
                m_line.nsecsElapsed() + (faults.delayMs + answerDelayMs) * kNsPerMs;
        else
            segment.gapNs = uniform(30, 100) * kNsPerMs;
        m_out.push_back(segment);
    }
    // Protocol switches wait for the group's last byte, so the reply still goes out under the old
    // protocol.
    std::vector<std::pair<std::size_t, uint8_t>> switches;
    for (const Answer &answer : answers) {
        if (const auto protocol = answer.outcome.protocolAfter)
            switches.emplace_back(answer.station, *protocol);
    }
    if (switches.empty())
        return;
    m_out.back().done = [this, switches] {
        QMutexLocker lock(&m_shared.mutex);
        // The devices may have been replaced meanwhile.
        for (const auto &[station, protocol] : switches) {
            if (station < m_shared.stations.size())
                m_shared.stations[station].device.state().protocol = protocol;
        }
    };
}

void IndicatorSimulator::Worker::putNoiseAfter()
{
    // Random noise bytes sent unpaced (baud 0), noiseAfterMs after the previous segment.
    const Faults &faults = m_shared.faults;
    if (faults.noiseAfter <= 0)
        return;
    QByteArray noise;
    for (int i = 0; i < faults.noiseAfter; ++i)
        noise.append(char(uniform(0, 255)));
    m_out.push_back({noise, 0, faults.noiseAfterMs * kNsPerMs, 0, {}});
}

Faults IndicatorSimulator::Worker::currentFaults() const
{
    // Takes the mutex, so it must not be called from code that holds it.
    QMutexLocker lock(&m_shared.mutex);
    return m_shared.faults;
}

void IndicatorSimulator::Worker::toProgram(const QByteArray &bytes)
{
    m_toProgram->setPeriodMs(currentFaults().latencyMs);
    m_toProgram->pass([this, bytes] { m_shared.pty.write(bytes); });
}

bool IndicatorSimulator::Worker::chance(double probability)
{
    // A zero probability draws nothing, so a fault left off does not move the random sequence.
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
    // Capped by size: a 1-byte reply stays one piece and a 2-byte reply makes two.
    const int count = std::min(uniform(2, 3), int(bytes.size()));
    QList<int> cuts;
    while (cuts.size() < count - 1) {
        // Distinct cuts from 1 to size-1 keep every piece non-empty, and there are always enough
        // to pick from.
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
        // Ten bit times per byte: at 9600 baud a byte takes 10e9/9600, about 1,041,666 ns; baud 0
        // sends all at once.
        const qint64 byteNs = segment.baud > 0 ? 10 * kNsPerSecond / segment.baud : 0;
        const qsizetype size = segment.bytes.size();
        // due counts the bytes whose time has passed; at 9600 baud, 5 ms after the start it is 4.
        const qsizetype due = now < segment.startNs ? 0
                              : byteNs > 0
                                  ? std::min<qsizetype>(size, (now - segment.startNs) / byteNs)
                                  : size;
        if (due > segment.written) {
            const QByteArray dueBytes = segment.bytes.mid(segment.written, due - segment.written);
            toProgram(dueBytes);
            overhear(dueBytes);
            segment.written = due;
            // hearLine reads this to end the program's pending bytes after a reply.
            m_lastSentNs = now;
        }
        if (now < segment.startNs || segment.written < size) {
            const qint64 next = segment.startNs + (segment.written + 1) * byteNs;
            // Wakes at the end of the next byte's slot, or at the start when unpaced.
            m_sendTimer->start(std::chrono::nanoseconds(std::max(next, segment.startNs) - now));
            return;
        }
        // The line stays busy until the last slot ends, so the next gap counts from there.
        m_lineFreeNs = byteNs > 0 ? segment.startNs + size * byteNs : now;
        // Moved out before pop_front, which invalidates the reference; done runs last and takes
        // the mutex, which is why callers send only outside the lock.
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
    // The callback is copied under the lock and called outside it, so it may call back into the
    // simulator.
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
    // Any earlier run is shut down first.
    close();
    PseudoTerminal &pty = m_shared->pty;
    {
        QMutexLocker lock(&m_shared->mutex);
        // openTap is called here with the mutex already held and does not lock it itself.
        if (!pty.open() || (!linkPath.isEmpty() && !pty.link(linkPath))) {
            m_shared->error = pty.errorString();
            pty.close();
            return false;
        }
        if (!openTap()) {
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
    // Blocks until begin has run on the new thread.
    QMetaObject::invokeMethod(m_worker.get(), &Worker::begin, Qt::BlockingQueuedConnection);
    return true;
}

bool IndicatorSimulator::openTap()
{
    PseudoTerminal &tap = m_shared->tap;
    // The count restarts with every start; an unwanted tap counts as success.
    m_shared->tapReceived = 0;
    if (!m_shared->tapWanted)
        return true;
    if (tap.open() && (m_shared->tapLink.isEmpty() || tap.link(m_shared->tapLink)))
        return true;
    m_shared->error = tap.errorString();
    tap.close();
    return false;
}

void IndicatorSimulator::setTap(bool on, const QString &linkPath)
{
    QMutexLocker lock(&m_shared->mutex);
    // Takes effect at the next start.
    m_shared->tapWanted = on;
    m_shared->tapLink = linkPath;
}

QString IndicatorSimulator::tapPath() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->tap.portPath();
}

qint64 IndicatorSimulator::tapReceivedCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->tapReceived;
}

void IndicatorSimulator::close()
{
    if (!m_thread)
        return;
    // end runs on the worker thread and returns before the thread is stopped and the worker
    // destroyed here.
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

void IndicatorSimulator::setDevices(const QList<LineDevice> &devices)
{
    // An empty list is ignored, keeping at least one device.
    if (devices.isEmpty())
        return;
    QMutexLocker lock(&m_shared->mutex);
    // Replacing drops every device's state, pending bytes and received log; queued protocol
    // switches check the index for this reason.
    m_shared->stations.clear();
    for (const LineDevice &device : devices)
        m_shared->stations.emplace_back(device, m_shared->clock);
}

int IndicatorSimulator::deviceCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return int(m_shared->stations.size());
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

void IndicatorSimulator::putOnLine(const QByteArray &bytes)
{
    QMutexLocker lock(&m_shared->mutex);
    // Raw bytes go to the program and the tap at once, with no pacing, latency or device hearing
    // them.
    m_shared->pty.write(bytes);
    m_shared->tap.offer(bytes);
}

void IndicatorSimulator::setTrace(Trace trace)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->trace = std::move(trace);
}

DeviceState IndicatorSimulator::state(int device) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->station(device).device.state();
}

void IndicatorSimulator::updateState(int device, const std::function<void(DeviceState &)> &change)
{
    QMutexLocker lock(&m_shared->mutex);
    change(m_shared->station(device).device.state());
}

void IndicatorSimulator::setState(const DeviceState &state, int device)
{
    // The information text is padded as for a new station.
    updateState(device, [&](DeviceState &s) { s = withFullInfo(state); });
}

void IndicatorSimulator::setAddress(uint16_t address, int device)
{
    updateState(device, [=](DeviceState &s) { s.address = address; });
}

void IndicatorSimulator::setProtocol(uint8_t protocol, int device)
{
    updateState(device, [=](DeviceState &s) { s.protocol = protocol; });
}

void IndicatorSimulator::setFactoryNumberLocked(bool locked, int device)
{
    updateState(device, [=](DeviceState &s) { s.factoryNumberLocked = locked; });
}

void IndicatorSimulator::setParameterCount(int count, int device)
{
    // 0 becomes 1, and a count above kMaxParameters becomes kMaxParameters.
    const auto bounded = uint8_t(std::clamp(count, 1, int(DeviceState::kMaxParameters)));
    updateState(device, [=](DeviceState &s) { s.parameterCount = bounded; });
}

void IndicatorSimulator::setClock(IndicatorDevice::Clock clock)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->clock = std::move(clock);
    // All stations share the new clock, and setDevices hands it to later ones.
    for (Station &station : m_shared->stations)
        station.device.setClock(m_shared->clock);
}

QByteArrayList IndicatorSimulator::receivedFrames(int device) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->station(device).received.frames();
}

qint64 IndicatorSimulator::receivedCount(int device) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->station(device).received.count();
}

void IndicatorSimulator::clearReceived()
{
    QMutexLocker lock(&m_shared->mutex);
    for (Station &station : m_shared->stations)
        station.received.clear();
}
