// The commissioning run through the service library on the simulator: the time a unit takes from
// the moment it is on the line until its record is written (found, profile written and read back,
// factory number and year, address, everything read back at the new address), at 9600 and
// 115200 bit/s in either protocol, every unit replying at the line's speed.

#include "commissioningrun.h"
#include "linesession.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kUnits = 5;

// Every setting a profile holds but the speeds.
const QByteArray kProfile = R"({"format": "pultimo-485 device profile", "version": 1,
    "parameters": {"1": {"scale": 100, "unit": "V", "point": 1},
                   "2": {"scale": 5, "unit": "A", "point": 0},
                   "3": {"scale": 50, "unit": "Hz", "point": 1}},
    "brightness": 2, "setpoint1": 80, "setpoint2": -20, "info": "Щит 3, ввод 1"})";

LineDevice factoryUnit(uint8_t protocol, int baud, int serial)
{
    LineDevice unit{{}, baud};
    unit.state.protocol = protocol;
    unit.state.serialNumber = uint16_t(serial);
    return unit;
}

void measure(uint8_t protocol, int baud)
{
    QTemporaryDir folder;
    QFile profile(folder.filePath("unit.json"));
    profile.open(QIODevice::WriteOnly);
    profile.write(kProfile);
    profile.close();
    QString csv = QStringLiteral("address,serial,year,profile\n");
    for (int i = 0; i < kUnits; ++i)
        csv += QStringLiteral("%1,%2,2026,unit.json\n").arg(i + 2).arg(500 + i);
    QFile planFile(folder.filePath("plan.csv"));
    planFile.open(QIODevice::WriteOnly);
    planFile.write(csv.toUtf8());
    planFile.close();
    const PlanParse plan = readPlan(planFile.fileName(), {247, {}, {}});
    if (!plan.plan)
        qFatal("%s", qPrintable(plan.error));

    IndicatorSimulator simulator;
    if (!simulator.start())
        qFatal("simulator: %s", qPrintable(simulator.errorString()));
    simulator.setDevices({factoryUnit(protocol, baud, 1000)});
    LineSession session({simulator.portPath(), baud, protocol, 1});
    session.open();
    CommissioningRun run(session, *plan.plan, {{{baud}, {protocol}, 1, 247, 20}, true, false});
    std::vector<double> seconds;
    QElapsedTimer clock;
    QObject::connect(&run, &CommissioningRun::unitFinished, [&](const UnitRecord &record) {
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        if (!record.ok())
            qFatal("row %d: %s", record.row, qPrintable(record.differences.join("; ")));
        simulator.setDevices({factoryUnit(protocol, baud, 1001 + record.row)});
        clock.start();
    });
    QEventLoop loop;
    QObject::connect(&run, &CommissioningRun::finished, &loop, &QEventLoop::quit);
    clock.start();
    if (const auto error = run.start(folder.filePath("report.csv")))
        qFatal("%s", qPrintable(*error));
    loop.exec();
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-2s at %6d bit/s: %d units, per unit median %5.2f s, slowest %5.2f s\n",
                protocol == kProtocolNative ? "ks" : "mb", baud, int(seconds.size()),
                seconds[seconds.size() / 2], seconds.back());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("commissioning, a whole profile with factory number, year and address\n");
    for (int baud : {9600, 115200}) {
        for (uint8_t protocol : {kProtocolNative, kProtocolModbus})
            measure(protocol, baud);
    }
    return 0;
}
