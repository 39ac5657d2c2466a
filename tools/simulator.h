#pragma once

#include "indicatordevice.h"

#include <QByteArrayList>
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
};

// One simulated indicator on a pseudo-terminal, run on its own thread. The program under test
// opens portPath() as its serial port. Every method is thread-safe.
class IndicatorSimulator
{
public:
    // incoming: a frame received (or bytes dropped at an idle gap); otherwise a piece of a reply
    // just written. Called on the simulator's thread.
    using Trace = std::function<void(bool incoming, const QByteArray &bytes)>;

    IndicatorSimulator();
    ~IndicatorSimulator();
    IndicatorSimulator(const IndicatorSimulator &) = delete;
    IndicatorSimulator &operator=(const IndicatorSimulator &) = delete;

    // Opens the pseudo-terminal (with a symlink at linkPath unless empty) and starts answering.
    bool start(const QString &linkPath = {});
    // The port vanishes for the program on the other side; the link is removed.
    void close();
    bool isRunning() const;

    QString portPath() const; // the link when one was made, else the slave device
    QString slavePath() const;
    QString errorString() const;

    // Also reseeds the generator that draws the faults, so a run can be repeated.
    void setFaults(const Faults &faults, quint64 seed = 0);
    Faults faults() const;
    // A silent device receives (and records) frames but neither executes nor answers them.
    void setSilent(bool silent);
    void setTrace(Trace trace);

    DeviceState state() const;
    void setState(const DeviceState &state);
    void setAddress(uint16_t address);
    void setProtocol(uint8_t protocol);
    void setFactoryNumberLocked(bool locked);
    void setParameterCount(int count);
    // The readings follow this clock (milliseconds); by default the time since construction.
    void setClock(IndicatorDevice::Clock clock);

    // Every complete frame received, in order, answered or not; bytes that made no frame are
    // listed as one entry each time the line goes idle.
    QByteArrayList receivedFrames() const;
    void clearReceived();

private:
    struct Shared;
    class Worker;

    void updateState(const std::function<void(DeviceState &)> &change);

    std::unique_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<Worker> m_worker;
};
