// The window's engine against the simulator over a real pseudo-terminal, under what lines and
// adapters do: noise after a reply, the adapter's latency timer and echo, a slow unit, replies in
// pieces, a unit that answers in another's name.

#include "exchangetexts.h"
#include "simulatedline.h"

#include <QTest>

Q_DECLARE_METATYPE(Faults)

namespace {

constexpr uint16_t kAddress = 12;
constexpr int kReadings = 6;
// Generous for six transactions in pieces up to 200 ms long, on a busy machine.
constexpr int kCycleMs = 20000;

struct Condition
{
    Faults faults;
    int answerDelayMs = 0;
    uint16_t answerAs = 0;
    bool bytesInFront = false; // some reply comes after bytes that are not it
};

} // namespace

Q_DECLARE_METATYPE(Condition)

class LineConditionsTest : public QObject
{
    Q_OBJECT

private slots:
    void exchangesSucceed_data();
    void exchangesSucceed();
    void replyInAnothersNameIsRefused_data();
    void replyInAnothersNameIsRefused();

private:
    static std::unique_ptr<SimulatedLine> lineUnder(uint8_t protocol, const Condition &condition);
};

std::unique_ptr<SimulatedLine> LineConditionsTest::lineUnder(uint8_t protocol,
                                                             const Condition &condition)
{
    DeviceState state;
    state.address = kAddress;
    auto line = std::make_unique<SimulatedLine>(protocol, state);
    LineDevice unit{line->simulator.state()};
    unit.answerDelayMs = condition.answerDelayMs;
    unit.answerAs = condition.answerAs;
    line->simulator.setDevices({unit});
    line->simulator.setFaults(condition.faults, 5);
    return line;
}

void LineConditionsTest::exchangesSucceed_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::addColumn<Condition>("condition");

    // The noise comes 40 ms after a reply, the next reply 80 ms after its request: polled every
    // few milliseconds, the noise lands after the purge, in front of the next reply. The margins
    // are wide so that a machine busy for a while still sees it there in most transactions.
    const std::pair<const char *, Condition> conditions[] = {
        {"clean", {}},
        {"noise after", {{.delayMs = 80, .noiseAfter = 2, .noiseAfterMs = 40}, 0, 0, true}},
        {"latency 16 ms", {{.latencyMs = 16}}},
        {"echo", {{.echo = true}, 0, 0, true}},
        {"echo and latency 16 ms", {{.latencyMs = 16, .echo = true}, 0, 0, true}},
        {"slow unit 30 ms", {{}, 30}},
        {"split", {{.split = true}}},
    };
    for (const auto &[name, condition] : conditions) {
        QTest::addRow("native, %s", name) << kProtocolNative << condition;
        QTest::addRow("Modbus, %s", name) << kProtocolModbus << condition;
    }
}

// The readings cycle sets up and polls, a long text is read, a setting written and read back:
// every transaction good, none counted as failed.
void LineConditionsTest::exchangesSucceed()
{
    QFETCH(uint8_t, protocol);
    QFETCH(Condition, condition);
    const auto line = lineUnder(protocol, condition);
    EngineFixture &fixture = *line->line;
    fixture.view.interval = 2;

    // Stopped as the operator would, once the last reading is in: nothing is left on the line.
    int readings = 0;
    QObject stopper;
    connect(&line->engine(), &ExchangeEngine::transactionDone, &stopper,
            [&](const TransactionResult &result) {
                if (result.values.reading && ++readings == kReadings)
                    line->engine().stopReadings();
            });
    line->engine().startReadings({true, true, true});
    QTRY_COMPARE_WITH_TIMEOUT(readings, kReadings, kCycleMs);
    line->taken = line->done->count();

    QCOMPARE(line->ask(TListComand::GetInfo).values.info,
             std::optional<QString>(QString::fromLatin1(DeviceState::defaultInfo())));
    QCOMPARE(line->ask(TListComand::SetBright, {2}).outcome, LineOutcome::Good);
    QCOMPARE(line->ask(TListComand::GetBright).values.brightness, std::optional<int>(2));

    for (const QList<QVariant> &done : *line->done) {
        const auto result = done.at(0).value<TransactionResult>();
        QVERIFY2(result.outcome == LineOutcome::Good, qPrintable(lineFailureText(result)));
    }
    QVERIFY(fixture.view.errors.isEmpty());
    QCOMPARE(fixture.data.CrcErrorCount, 0);
    QCOMPARE(fixture.data.NoReplyCount, 0);
    bool skipped = false;
    for (int i = 0; i < line->engine().trace().size(); ++i)
        skipped = skipped || !line->engine().trace().at(i).skipped.isEmpty();
    QCOMPARE(skipped, condition.bytesInFront);
}

void LineConditionsTest::replyInAnothersNameIsRefused_data()
{
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("native") << kProtocolNative;
    QTest::newRow("Modbus") << kProtocolModbus;
}

// The line carried it intact: no checksum error, but not the unit asked either.
void LineConditionsTest::replyInAnothersNameIsRefused()
{
    QFETCH(uint8_t, protocol);
    const auto line = lineUnder(protocol, {.answerAs = 13});
    EngineFixture &fixture = *line->line;
    const QString refused = ExchangeTexts::otherDevice(13);

    const TransactionResult result = line->ask(TListComand::GetBright);
    QCOMPARE(result.outcome, LineOutcome::ForeignReply);
    QCOMPARE(result.failure, refused);
    QCOMPARE(fixture.view.errors, QStringList{refused});
    QCOMPARE(fixture.view.statuses, QStringList{refused});
    QCOMPARE(fixture.data.CrcErrorCount, 0);
}

QTEST_MAIN(LineConditionsTest)
#include "tst_lineconditions.moc"
