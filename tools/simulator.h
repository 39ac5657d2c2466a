#pragma once

#include "indicatordevice.h"
#include "linedevice.h"

#include <QByteArrayList>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// Faults put on the replies, each drawn anew for every reply.
struct Faults
{
    double drop = 0.0;    // probability that a reply is lost (the request is still executed)
    double corrupt = 0.0; // probability that one bit of a reply is flipped
    bool split = false;   // replies in 2 or 3 pieces, 30..100 ms apart
    int delayMs = 0;      // before each reply
    int extra = 0;        // bytes of noise after each reply
    int baud = 0;         // replies no faster than a line of this many bit/s; 0: at once
    // Bytes of noise put on the line noiseAfterMs after each reply, as a driver letting go of the
    // bus may leave them: later than a program that purges its queue at once still expects.
    int noiseAfter = 0;
    int noiseAfterMs = 0;
    // The adapter's latency timer: the bytes of both directions are handed over in bursts, one
    // every latencyMs; 0: as they come.
    int latencyMs = 0;
    bool echo = false; // the adapter hears what it sends: every request comes back before the reply
};

// Indicators on one RS-485 line, played on a pseudo-terminal run on its own thread. The program
// under test opens portPath() as its serial port. Every method is thread-safe.
//
// The line starts with one device (address 1, native protocol, any speed); setDevices() puts
// several on it. Methods that take a `device` index act on that device, the first by default.
// Each device hears the frames sent at its speed and answers its own address (and the discovery
// and switch addresses). When several answer the same frame their replies collide: the line
// carries one garbled mix whose CRC never checks, the same for the same replies.
class IndicatorSimulator
{
public:
    // incoming: a frame received (or bytes dropped at an idle gap), once however many devices
    // heard it; otherwise a piece of the line's reply just written. Called on the simulator's
    // thread.
    using Trace = std::function<void(bool incoming, const QByteArray &bytes)>;

    // Received frames kept per device; older ones are only counted.
    static constexpr qsizetype kKeptFrames = 1000;

    IndicatorSimulator();
    ~IndicatorSimulator();
    IndicatorSimulator(const IndicatorSimulator &) = delete;
    IndicatorSimulator &operator=(const IndicatorSimulator &) = delete;

    // Opens the pseudo-terminal (with a symlink at linkPath unless empty) and starts answering.
    bool start(const QString &linkPath = {});
    // A second terminal, opened with the next start(), that hears every byte of the line in both
    // directions as it goes: the place of another master's listener. Bytes written to it reach
    // nobody; they are only counted. A symlink at linkPath unless empty.
    void setTap(bool on, const QString &linkPath = {});
    QString tapPath() const;
    qint64 tapReceivedCount() const;
    // The port vanishes for the program on the other side; the link is removed.
    void close();
    bool isRunning() const;

    QString portPath() const; // the link when one was made, else the slave device
    QString slavePath() const;
    QString errorString() const;

    // Replaces the devices on the line (at least one; an empty list leaves the line as it is),
    // with nothing received yet. Possible while running.
    void setDevices(const QList<LineDevice> &devices);
    int deviceCount() const;

    // Faults put on whatever the line carries back. Also reseeds the generator that draws them,
    // so a run can be repeated.
    void setFaults(const Faults &faults, quint64 seed = 0);
    Faults faults() const;
    // Bytes put on the line now, as noise or the late reply of an earlier exchange would be: the
    // program finds them waiting when it opens the port or after its request.
    void putOnLine(const QByteArray &bytes);
    // On a silent line the devices receive (and record) frames but neither execute nor answer.
    void setSilent(bool silent);
    void setTrace(Trace trace);

    DeviceState state(int device = 0) const;
    void setState(const DeviceState &state, int device = 0);
    void setAddress(uint16_t address, int device = 0);
    void setProtocol(uint8_t protocol, int device = 0);
    void setFactoryNumberLocked(bool locked, int device = 0);
    void setParameterCount(int count, int device = 0);
    // The readings of every device follow this clock (milliseconds); by default the time since
    // construction.
    void setClock(IndicatorDevice::Clock clock);

    // The last kKeptFrames complete frames the device received, in order, answered or not; bytes
    // that made no frame are one entry each time the line goes idle. Bytes sent at a speed the
    // device does not listen at never reach it.
    QByteArrayList receivedFrames(int device = 0) const;
    // All the entries the device received, kept or not.
    qint64 receivedCount(int device = 0) const;
    // For every device.
    void clearReceived();

private:
    struct Shared;
    class Worker;

    void updateState(int device, const std::function<void(DeviceState &)> &change);
    // With the mutex held.
    bool openTap();

    std::unique_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<Worker> m_worker;
};
