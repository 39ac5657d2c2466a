#pragma once

#include "linescanner.h"

#include <QObject>
#include <QSet>
#include <QTimer>

class LineSession;

// Waits for the next unit of a run, alone on the line: looks for it once, or every second until
// one comes. A unit whose factory number is already done is not taken again, nor one whose
// factory number cannot be read.
class UnitWait : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLookIntervalMs = 1000;

    UnitWait(LineSession &session, const ScanPlan &plan, QObject *parent = nullptr);

    void setDone(const QSet<int> &serials) { m_done = serials; }
    // repeat: look again a second after each look that found no new unit.
    void start(bool repeat);
    // `stopped` follows once no request is on the line.
    void stop();
    // The port failed while looking.
    QString error() const { return m_scanner.error(); }

signals:
    void arrived(const FoundDevice &unit);
    void alreadyDone(int serial);
    // Not repeating: the look found no unit to take.
    void nothingNew();
    void stopped();

private:
    void look();
    void looked();

    LineScanner m_scanner;
    ScanPlan m_plan;
    QTimer m_next;
    QSet<int> m_done;
    QList<FoundDevice> m_found;
    bool m_repeat = false;
    bool m_stopping = false;
};
