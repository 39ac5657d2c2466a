#pragma once

#include "commands.h"
#include "modbus.h"
#include "requestsequence.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

class LineSession;

// A device a line scan found.
struct FoundDevice
{
    int baud = 0;
    uint8_t protocol = 0;
    int address = 0;
    std::optional<int> serial; // nothing when the factory number could not be read
    std::optional<int> year;
    // The line's speed is the server's own setting (a raw TCP server): baud is only the one
    // the scan assumed for its time-outs.
    bool speedIsServers = false;
};

struct ScanPlan
{
    QList<int> bauds;                     // bit/s
    QList<uint8_t> protocols;             // kProtocolNative, kProtocolModbus
    int firstAddress = kFirstModbusSlave; // the sweep after a garbled discovery answer
    int lastAddress = kLastModbusSlave;
    int marginMs = 20; // added to the reply time-out of the wire

    bool operator==(const ScanPlan &) const = default;
};

// Finds the devices on a line at every speed and protocol of a plan: the discovery frame first; a
// garbled answer means several devices answered, and then every address of the plan is asked for
// its factory number. A native unit answers the Modbus discovery too (the frame is a valid native
// one): that means a native unit at this speed, not a crowd of Modbus units. A line whose speed
// the tool cannot set (a raw TCP server) is scanned at its port's speed only. Each time-out is the
// wire time plus the margin, the adapter's latency and the connection's round trip. A reply that
// comes later still leaves its bytes: the scan ends with a second, patient look where any came.
class LineScanner : public QObject
{
    Q_OBJECT

public:
    // A USB adapter holds received bytes for its latency timer, 16 ms on the common chips; the
    // request may wait as long at the far end.
    static constexpr int kAdapterLatencyMs = 16;
    static constexpr int kLatencyAllowanceMs = 2 * kAdapterLatencyMs;
    // Added to each time-out of the second look: a busy machine, a slow unit, replies in pieces.
    static constexpr int kSecondLookExtraMs = 250;

    explicit LineScanner(LineSession &session, QObject *parent = nullptr);

    void start(const ScanPlan &plan);
    void stop();
    // The port failed: the scan ended early; the operator's text.
    QString error() const { return m_error; }

    // About three times the wire time of the request and its reply, plus the margin.
    static int replyTimeoutMs(TListComand command, uint8_t protocol, int baud, int marginMs);

signals:
    void found(const FoundDevice &device);
    // Speed and protocol pairs done of all.
    void progress(int done, int total);
    void finished();

private:
    struct Round
    {
        int baud;
        uint8_t protocol;
    };
    // How a factory number read goes on when no identity comes back.
    enum class Read {
        Found, // a unit answered the discovery: it is reported all the same
        Sweep, // an address of the sweep: nothing there, unless bytes came
    };
    // What the second look asks again.
    struct Retry
    {
        Round round;
        int address; // kDiscoveryAddress: the discovery
        Read read;
    };

    void addDiscovery(const Round &round);
    RequestSequence::Step discovery(const Round &round);
    void discovered(const Round &round, const StepResult &result);
    RequestSequence::Step factoryNumberRead(const Round &round, int address, Read read);
    void factoryNumberDone(const Round &round, int address, Read read, const StepResult &result);
    void report(const FoundDevice &device);
    bool reported(const Round &round, int address) const;
    // Bytes came, but no reply: asked again at the end.
    void retryLater(const Round &round, int address, Read read);
    void sequenceFinished();
    void lookAgain();
    // Puts the line at the round's speed and protocol and sends one request.
    void send(const Round &round, TListComand command, uint16_t address,
              const std::vector<uint8_t> &bytes = {});
    bool portFailed(const StepResult &result);

    LineSession &m_session;
    RequestSequence m_sequence;
    ScanPlan m_plan;
    QString m_error;
    QList<FoundDevice> m_reported;
    QList<Retry> m_retries;
    QTimer m_settle; // before the second look
    int m_extraWaitMs = 0;
    bool m_stopped = false;
    bool m_speedIsServers = false;
    int m_roundsDone = 0;
    int m_rounds = 0;
};
