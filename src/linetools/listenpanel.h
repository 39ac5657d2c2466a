#pragma once

#include "linelistener.h"
#include "linetrace.h"
#include "unitsummary.h"

#include <QWidget>

class QLabel;
class QTableWidget;
class ReadingsView;

// The line monitor's Listen mode below its records: a summary of each unit heard (address,
// protocol, requests, replies, failures, last values) and what the listener tells of the line.
// The exchanges heard go to a trace of their own, which the monitor shows as it shows the
// window's. Choosing a unit shows its last readings on the readings page's digits.
class ListenPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ListenPanel(QWidget *parent = nullptr);

    LineTrace &trace() { return m_trace; }
    const UnitSummary &summary() const { return m_summary; }
    void setReadingsView(ReadingsView *view) { m_readings = view; }

    // Raises PortError when the line cannot be opened.
    void start(const QString &portName, qint32 baudRate);
    void stop();
    bool isListening() const { return m_listener.isListening(); }
    // What the listener heard, taken in as it is told.
    void take(const HeardExchange &heard);
    // Forgets the units heard so far.
    void clear();

signals:
    // The line went away; listening has stopped.
    void lost(const QString &text);

private:
    void showUnits();
    void showChosenUnit();

    LineListener m_listener;
    LineTrace m_trace;
    UnitSummary m_summary;
    QTableWidget *m_units;
    QLabel *m_told;
    ReadingsView *m_readings = nullptr;
};
