/*
 * Puts a simulated line under a real LineSession: the simulator is started first, then given its
 * devices, and only then is its port path handed to the session, which is opened at once with the
 * given baud, protocol and address. If the simulator does not start, QVERIFY returns from the
 * constructor early and session stays null. device() stops the whole test program on a bad spec.
 */
#pragma once

#include "linesession.h"
#include "simulator.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// A line session on a real pseudo-terminal played by the simulator.
class ServiceFixture
{
public:
    explicit ServiceFixture(const QList<LineDevice> &devices, int baud = 9600,
                            uint8_t protocol = kProtocolNative, uint16_t address = 1)
    {
        QVERIFY(sim.start());
        sim.setDevices(devices);
        session =
            std::make_unique<LineSession>(LineSettings{sim.portPath(), baud, protocol, address});
        session->open();
    }

    static LineDevice device(const QString &spec, const DeviceState &base = {})
    {
        const std::optional<LineDevice> device = LineDevice::fromSpec(spec, base);
        if (!device)
            qFatal("bad device spec");
        return *device;
    }

    // Waits generously for an operation's `finished`.
    template <typename Operation, typename Signal>
    static bool waitFor(Operation &operation, Signal signal, int timeoutMs = 60000)
    {
        // The spy must exist before the operation emits, so callers set the operation going only
        // after calling this or check the signal some other way.
        QSignalSpy spy(&operation, signal);
        return spy.wait(timeoutMs);
    }

    IndicatorSimulator sim;
    std::unique_ptr<LineSession> session;
};
