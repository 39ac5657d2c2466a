#pragma once

#include "framepairer.h"
#include "framesplitter.h"
#include "listenevents.h"
#include "listenline.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

// Listens to a line that another master polls: cuts what it hears into frames, pairs requests
// with replies and tells each exchange as it ends. Nothing is ever written to the line.
class LineListener : public QObject
{
    Q_OBJECT

public:
    // How often silence is looked at: a partial frame is given up, an unanswered request closed.
    static constexpr int kIdleCheckMs = 50;

    explicit LineListener(QObject *parent = nullptr);

    // Raises PortError when the line cannot be opened.
    void start(const QString &portName, qint32 baudRate, ListenProtocol protocol);
    void stop();
    bool isListening() const { return m_line.isOpen(); }
    // The wall-clock time of a moment given in the listener's microseconds.
    QDateTime timeOf(qint64 us) const { return m_started.addMSecs(us / 1000); }

signals:
    void heard(const HeardExchange &exchange);
    void stray(const StrayBytes &bytes);
    void notice(ListenNotice notice);
    // The line went away; listening has stopped.
    void lost(const QString &text);

private:
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }
    void onReceived(const QByteArray &bytes);
    void onIdle();
    void pass(const std::vector<HeardPiece> &pieces);
    void tell(const std::vector<ListenEvent> &events);

    ListenLine m_line;
    std::optional<FrameSplitter> m_splitter;
    FramePairer m_pairer;
    QElapsedTimer m_clock;
    QDateTime m_started;
    QTimer m_idle;
};
