#pragma once

#include "commands.h"
#include "modbus.h"
#include "requestsequence.h"

#include <QList>
#include <QObject>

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
// its factory number.
class LineScanner : public QObject
{
    Q_OBJECT

public:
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

    void addDiscovery(const Round &round);
    void addFactoryNumberRead(const Round &round, int address, bool alwaysReport);
    // Puts the line at the round's speed and protocol and sends one request.
    void send(const Round &round, TListComand command, uint16_t address,
              const std::vector<uint8_t> &bytes = {});
    bool portFailed(const StepResult &result);

    LineSession &m_session;
    RequestSequence m_sequence;
    ScanPlan m_plan;
    QString m_error;
    int m_roundsDone = 0;
    int m_rounds = 0;
};
