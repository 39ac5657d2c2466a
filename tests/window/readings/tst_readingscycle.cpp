/*
 * Drives the readings page through the real exchange engine against a simulated device on a
 * pseudo-terminal, and checks the order of requests, how failed polls are shown, stop and start,
 * edits to the interval, a refused start and a parameter the device lacks. PageView passes the
 * engine's view calls on to the page and records every status and error text. ReadingsLine builds
 * the simulator, port, page, view and engine in that order and wires them together. Each test
 * ticks boxes, clicks start or stop, then waits on the frames the simulator recorded and on what
 * the page draws.
 */
#include "enginefixture.h"
#include "exchangeengine.h"
#include "exchangetexts.h"
#include "exchangeview.h"
#include "readingspage.h"
#include "readingtext.h"
#include "serialport.h"
#include "simulator.h"
#include "units.h"
#include "windowtexts.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Pause between polls, set on the page so that many requests arrive quickly.
constexpr int kFastPollMs = 30;
// Length of a native request frame; requests() reads byte 2 as the command code and byte 3 as the
// parameter number, and shows any other length as hex.
constexpr int kRequestLength = 6;
// Command codes compared against byte 2 of each received frame.
constexpr char kGetValCode = 0x40;
constexpr char kGetParCode = 0x41;
// Generous: a missed reply alone takes 370 ms, and the machine is shared.
constexpr int kSettleMs = 10000;

// The window as far as the readings cycle sees it: the page, plus a record of the texts shown.
class PageView : public PagelessViews
{
public:
    // Keeps a reference to the page, so the page must outlive the view; ReadingsLine declares the
    // page first for this reason.
    explicit PageView(ReadingsPage &page)
        : m_page(page)
    {}

    // Texts are appended, not replaced, so tests can check every status shown and the order they
    // came in.
    void ShowStatus(const QString &text) override { statuses << text; }
    void ShowError(const QString &text) override { errors << text; }
    void ClearReading(int param) override { m_page.ClearReading(param); }
    int pollingInterval() const override { return m_page.pollingInterval(); }
    void ShowReading(int param, uint8_t decimalCode, double value) override
    {
        m_page.ShowReading(param, decimalCode, value);
    }
    void showUnit(int param, const QString &unit) override { m_page.showUnit(param, unit); }

    QStringList statuses;
    QStringList errors;

private:
    ReadingsPage &m_page;
};

// The readings page driving the real engine and reply interpreter against the simulator over a
// pseudo-terminal. The simulator's clock stands still, so every reading of a parameter is the same.
class ReadingsLine
{
public:
    // The clock is fixed at zero so that expectedRow, which asks for the reading at time 0,
    // matches every reply. The port opens only after the simulator has started and has a path. The
    // engine takes its address from the simulator's state so that requests reach the device.
    explicit ReadingsLine(uint8_t protocol = kProtocolNative)
    {
        QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
        simulator.setClock([] { return qint64(0); });
        simulator.setProtocol(protocol);
        port.setPort(simulator.portPath());
        port.setBaudRate(115200);
        port.Open();
        engine->setProtocolMode(protocol);
        engine->setAddress(simulator.state().address);
        engine->showReplies(view.views());
        page.attach(*engine, view);
        page.setPollPause(kFastPollMs);
    }

    // Sets every box from 1 to kParameterCount, checking only those listed; an empty list unticks
    // them all.
    void tick(const QList<int> &params)
    {
        for (int param = 1; param <= kParameterCount; ++param)
            control<QCheckBox>(QStringLiteral("CheckBox%1").arg(param))
                ->setChecked(params.contains(param));
    }
    void start() { control<QPushButton>(QStringLiteral("BitBtn1"))->click(); }
    void stop() { control<QPushButton>(QStringLiteral("BitBtn2"))->click(); }
    void editInterval(const QString &text) { control<QLineEdit>("Edit1")->setText(text); }

    QString unit(int param) const
    {
        return control<QLabel>(QStringLiteral("Label%1").arg(param))->text();
    }
    QString row(int param) const { return rowText(page, param); }
    // The reading of a parameter as the page must draw it.
    QString expectedRow(int param) const
    {
        const ParameterDescription description = simulator.state().parameters[param - 1];
        return readingText(
            readingFace(IndicatorDevice::readingAt(param, 0), description.decimalCode));
    }
    QString expectedUnit(int param) const
    {
        return unitName(simulator.state().parameters[param - 1].unitCode);
    }

    // Counts every frame the device received, including the GetPar setup requests.
    int requestCount() const { return int(simulator.receivedCount()); }
    // The native requests the device received: "P2" for GetPar 2, "V2" for GetVal 2.
    QStringList requests() const
    {
        QStringList seen;
        for (const QByteArray &frame : simulator.receivedFrames()) {
            // For example, a 6-byte frame with 0x41 at byte 2 and 2 at byte 3 gives "P2". Any
            // other frame is shown as hex, so an unexpected frame appears in full when a
            // comparison fails.
            const char kind = frame.size() != kRequestLength ? '?'
                              : frame.at(2) == kGetParCode   ? 'P'
                              : frame.at(2) == kGetValCode   ? 'V'
                                                             : '?';
            seen << (kind == '?' ? QString::fromLatin1(frame.toHex())
                                 : QStringLiteral("%1%2").arg(kind).arg(int(frame.at(3))));
        }
        return seen;
    }

    // Declaration order is construction order: view refers to page, engine to port and view, data
    // to engine. Each member therefore comes after whatever it refers to.
    IndicatorSimulator simulator;
    SerialPort port;
    ReadingsPage page;
    PageView view{page};
    std::unique_ptr<ExchangeEngine> engine = std::make_unique<ExchangeEngine>(port, view, view);
    // A reference into the engine, so each read sees the current counters and state.
    const ExchangeData &data = engine->data();

private:
    // Searches the page's children by object name and returns null if none matches.
    template <typename Control> Control *control(const QString &name) const
    {
        return page.findChild<Control *>(name);
    }
};

} // namespace

class ReadingsCycleTest : public QObject
{
    Q_OBJECT

private slots:
    void pollsTheTickedParametersInTurn_data();
    void pollsTheTickedParametersInTurn();
    void failedPollsBlankTheRowsAndPollingResumes_data();
    void failedPollsBlankTheRowsAndPollingResumes();
    void stopKeepsTheReadingsAndStartBlanksThem();
    void editedIntervalTakesEffectAtTheNextPoll_data();
    void editedIntervalTakesEffectAtTheNextPoll();
    void startIsRefusedWithNothingTicked();
    void parameterTheDeviceLacksEndsTheSetup_data();
    void parameterTheDeviceLacksEndsTheSetup();
};

void ReadingsCycleTest::pollsTheTickedParametersInTurn_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("order");

    // Setup asks for each ticked description in ascending order, then the values cycle; for ticks
    // 1 and 3 that is P1, P3 and then V1, V3 alternating.
    QTest::newRow("1 and 3") << QList<int>{1, 3}
                             << QStringList{"P1", "P3", "V1", "V3", "V1", "V3", "V1"};
    QTest::newRow("only 2") << QList<int>{2} << QStringList{"P2", "V2", "V2", "V2", "V2"};
    QTest::newRow("all three") << QList<int>{1, 2, 3}
                               << QStringList{"P1", "P2", "P3", "V1", "V2", "V3", "V1"};
}

void ReadingsCycleTest::pollsTheTickedParametersInTurn()
{
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, order);

    ReadingsLine line;
    line.tick(ticked);
    line.start();
    // The ticks are taken at the start only.
    line.tick({});

    // Only the first order.size() requests are compared, so later polls made while the test runs
    // do not matter.
    QTRY_VERIFY_WITH_TIMEOUT(line.requestCount() >= order.size(), kSettleMs);
    QCOMPARE(line.requests().mid(0, order.size()), order);
    QCOMPARE(line.data.exchangeState, ExchangeState::Polling);
    for (int param = 1; param <= kParameterCount; ++param) {
        if (ticked.contains(param)) {
            QTRY_COMPARE(line.row(param), line.expectedRow(param));
            QCOMPARE(line.unit(param), line.expectedUnit(param));
        } else {
            // Unticked rows stay at five blanks and show no unit.
            QCOMPARE(line.row(param), kBlankRow);
            QCOMPARE(line.unit(param), QString());
        }
    }
    QCOMPARE(line.view.errors, QStringList());
}

void ReadingsCycleTest::failedPollsBlankTheRowsAndPollingResumes_data()
{
    QTest::addColumn<bool>("corrupted");
    QTest::newRow("device silent") << false;
    QTest::newRow("replies corrupted") << true;
}

void ReadingsCycleTest::failedPollsBlankTheRowsAndPollingResumes()
{
    QFETCH(bool, corrupted);
    ReadingsLine line;
    line.start();
    QTRY_COMPARE_WITH_TIMEOUT(line.row(1), line.expectedRow(1), kSettleMs);

    Faults faults;
    faults.corrupt = corrupted ? 1.0 : 0.0;
    line.simulator.setFaults(faults);
    line.simulator.setSilent(!corrupted);
    // Bound by reference to the live counter, so the QTRY below re-reads it on every try. A
    // corrupt rate of 1.0 spoils every reply; the silent case gives no reply at all.
    const int &failures = corrupted ? line.data.CrcErrorCount : line.data.NoReplyCount;
    const QString &text = corrupted ? ExchangeTexts::checksumError() : ExchangeTexts::noReply();
    QTRY_VERIFY_WITH_TIMEOUT(failures >= 3, kSettleMs);

    // Each failure is counted on the status line, without a box, and blanks the rows.
    const QStringList &statuses = line.view.statuses;
    // The counts 2 and 3 must come after the first, which shows that the status text counts up
    // rather than repeating one message.
    const qsizetype first = statuses.indexOf(ExchangeTexts::counted(text, 1));
    QVERIFY(first >= 0);
    QVERIFY(statuses.indexOf(ExchangeTexts::counted(text, 2)) > first);
    QVERIFY(statuses.indexOf(ExchangeTexts::counted(text, 3)) > first);
    QCOMPARE(line.view.errors, QStringList());
    QCOMPARE(line.data.exchangeState, ExchangeState::Polling);
    QCOMPARE(line.row(1), kBlankRow);
    QCOMPARE(line.unit(1), QString());

    line.simulator.setFaults({});
    line.simulator.setSilent(false);
    // The readings return without a new start, because polling went on through the failures.
    QTRY_COMPARE_WITH_TIMEOUT(line.row(1), line.expectedRow(1), kSettleMs);
    // The unit comes back only with the next start.
    QCOMPARE(line.unit(1), QString());
    QCOMPARE(line.view.errors, QStringList());
}

void ReadingsCycleTest::stopKeepsTheReadingsAndStartBlanksThem()
{
    ReadingsLine line;
    line.tick({1, 2});
    line.start();
    QTRY_VERIFY_WITH_TIMEOUT(
        line.row(1) == line.expectedRow(1) && line.row(2) == line.expectedRow(2), kSettleMs);

    // The state turns Idle as soon as the button is clicked, even while a reply is still pending.
    line.stop();
    QCOMPARE(line.data.exchangeState, ExchangeState::Idle);
    // A reply already on its way may still arrive; after it nothing more is asked.
    QTest::qWait(1000);
    const int sent = line.requestCount();
    QTest::qWait(1000);
    QCOMPARE(line.requestCount(), sent);
    for (int param : {1, 2}) {
        QCOMPARE(line.row(param), line.expectedRow(param));
        QCOMPARE(line.unit(param), line.expectedUnit(param));
    }

    // Failures counted by an earlier cycle.
    ExchangeData &counters = ExchangeEngineTestAccess::data(*line.engine);
    // Nonzero values so the checks below show that start resets them.
    counters.NoReplyCount = 4;
    counters.CrcErrorCount = 5;
    line.start();
    // Blanked and counted anew before the first reply can come.
    for (int param = 1; param <= kParameterCount; ++param) {
        QCOMPARE(line.row(param), kBlankRow);
        QCOMPARE(line.unit(param), QString());
    }
    QCOMPARE(line.data.NoReplyCount, 0);
    QCOMPARE(line.data.CrcErrorCount, 0);
    // One request is already counted right after the click, so start sends its first request at
    // once.
    QCOMPARE(line.data.RequestCount, 1);
    QTRY_COMPARE_WITH_TIMEOUT(line.row(2), line.expectedRow(2), kSettleMs);
}

void ReadingsCycleTest::editedIntervalTakesEffectAtTheNextPoll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pauses");

    // Only "0" pauses polling; empty, fractional and negative texts all fall back to 300 ms.
    QTest::newRow("0 pauses polling") << "0" << true;
    QTest::newRow("empty: 300 ms") << "" << false;
    QTest::newRow("not a whole number: 300 ms") << "1.5" << false;
    QTest::newRow("negative: 300 ms") << "-20" << false;
}

void ReadingsCycleTest::editedIntervalTakesEffectAtTheNextPoll()
{
    QFETCH(QString, text);
    QFETCH(bool, pauses);

    ReadingsLine line;
    line.start();
    QTRY_COMPARE_WITH_TIMEOUT(line.row(1), line.expectedRow(1), kSettleMs);
    const int edited = line.requestCount();
    line.editInterval(text);

    if (pauses) {
        // The poll already due may still go out; then the timer stays idle.
        QTest::qWait(1000);
        const int sent = line.requestCount();
        // Allows up to two requests after the edit, then none at all.
        QVERIFY(sent <= edited + 2);
        QTest::qWait(1000);
        QCOMPARE(line.requestCount(), sent);
        QCOMPARE(line.data.exchangeState, ExchangeState::Polling);
        QCOMPARE(line.row(1), line.expectedRow(1));
        return;
    }
    // From the next reply on the pause is 300 ms: two pauses take well over 400 ms.
    QTRY_VERIFY_WITH_TIMEOUT(line.requestCount() > edited, kSettleMs);
    // The clock starts only after a request made past the edit, so the measured time covers pauses
    // taken at the new interval.
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(line.requestCount() >= edited + 3, kSettleMs);
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(line.view.errors, QStringList());
}

void ReadingsCycleTest::startIsRefusedWithNothingTicked()
{
    ReadingsLine line;
    line.tick({});
    line.start();
    // The refusal is only a status text: no error box, no request and no change of state.
    QCOMPARE(line.view.statuses, QStringList{WindowTexts::noParameterTicked()});
    QTest::qWait(500);
    QCOMPARE(line.requestCount(), 0);
    QCOMPARE(line.data.RequestCount, 0);
    QCOMPARE(line.data.exchangeState, ExchangeState::Idle);
    QCOMPARE(line.view.errors, QStringList());
}

void ReadingsCycleTest::parameterTheDeviceLacksEndsTheSetup_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("native") << kProtocolNative;
    QTest::newRow("Modbus") << kProtocolModbus;
}

void ReadingsCycleTest::parameterTheDeviceLacksEndsTheSetup()
{
    QFETCH(uint8_t, protocol);
    ReadingsLine line(protocol);
    // With two parameters, the setup request for parameter 3 fails while the one for 1 succeeds.
    line.simulator.setParameterCount(2);
    line.tick({1, 3});
    line.start();

    QTRY_COMPARE_WITH_TIMEOUT(line.view.errors, QStringList{ExchangeTexts::noSuchParameter()},
                              kSettleMs);
    QCOMPARE(line.view.statuses.last(), ExchangeTexts::noSuchParameter());
    QCOMPARE(line.data.exchangeState, ExchangeState::Idle);
    // The unit of parameter 1 stays, because its description was received before parameter 3
    // failed.
    QCOMPARE(line.unit(1), line.expectedUnit(1));
    // The setup requests of 1 and 3, and no reading.
    QTest::qWait(500);
    // Exactly the two GetPar requests; the failed setup sends no GetVal.
    QCOMPARE(line.requestCount(), 2);
    QCOMPARE(line.row(1), kBlankRow);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ReadingsCycleTest)
#include "tst_readingscycle.moc"
