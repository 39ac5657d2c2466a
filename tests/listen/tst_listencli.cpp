#include "exchangetexts.h"
#include "framepairer.h"
#include "simulator.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

namespace {

constexpr int kReadings = 24;
constexpr int kBoundMs = 60000;

// One transaction of the readings cycle as the poller or the listener tells it: a reading of a
// parameter, or a failed transaction about one and how it failed, in the listener's words.
struct Told
{
    bool good = false;
    int param = 0;
    double value = 0;
    QString failure;

    bool same(const Told &other) const
    {
        return good == other.good && param == other.param && failure == other.failure &&
               (!good || std::abs(value - other.value) <= 1e-6 * std::max(1.0, std::abs(value)));
    }
    QString text() const
    {
        return good ? QStringLiteral("%1=%2").arg(param).arg(value)
                    : QStringLiteral("%1 %2").arg(param).arg(failure);
    }
};

// The poller's failure ("Ошибка контрольной суммы (2)") as the listener names it.
QString failureOf(const QString &pollerText)
{
    if (pollerText.startsWith(ExchangeTexts::noReply()))
        return QStringLiteral("no reply");
    if (pollerText.startsWith(ExchangeTexts::checksumError()))
        return QStringLiteral("checksum error");
    // "Прибор вернул исключение ModBus 4 (1)": "exception 4".
    const QString exception = ExchangeTexts::modbusException(0).chopped(1);
    if (pollerText.startsWith(exception))
        return QStringLiteral("exception ") + pollerText.mid(exception.size()).section(u' ', 0, 0);
    return pollerText;
}

QString texts(const QList<Told> &told)
{
    QStringList lines;
    for (const Told &one : told)
        lines << one.text();
    return lines.join(u' ');
}

// poll --failures-as-rows: "time,param,value,unit,failure".
QList<Told> pollerTold(const QString &out)
{
    QList<Told> told;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        const QStringList fields = line.split(u',');
        const QString failure = fields.value(4);
        told.append({failure.isEmpty(), fields.value(1).toInt(), fields.value(2).toDouble(),
                     failure.isEmpty() ? QString() : failureOf(failure)});
    }
    return told;
}

// listen --csv: "time,address,protocol,asked,answered,round_trip_ms,outcome". The poller reads
// descriptions (GetPar), then readings (GetVal); it tells every reading and every failure.
QList<Told> listenerTold(const QString &out, QStringList &outcomes)
{
    QList<Told> told;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        const QStringList fields = line.split(u',');
        const QStringList asked = fields.value(3).split(u' ');
        const QString outcome = fields.value(6);
        const bool good = outcome == QLatin1String("good");
        if (!good)
            outcomes << outcome;
        if (asked.first() == QLatin1String("GetVal") || !good)
            told.append({good, asked.value(1).toInt(), fields.value(4).toDouble(),
                         good ? QString() : outcome});
    }
    return told;
}

} // namespace

// pultimo-cli listen on the simulated line's tap while pultimo-cli poll polls the line: the
// listener tells every transaction the poller had, with the same values, and says nothing on the
// line.
class TestListenCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listenerHearsWhatThePollerHad_data();
    void listenerHearsWhatThePollerHad();
    void theTapCountsWhatIsWrittenToIt();

private:
    QString file(const QString &name) const { return m_home.filePath(name); }
    QProcessEnvironment environment() const;

    QTemporaryDir m_home;
    std::unique_ptr<IndicatorSimulator> m_sim;
};

void TestListenCli::init()
{
    m_sim = std::make_unique<IndicatorSimulator>();
    m_sim->setTap(true, file("ttyTap"));
    QVERIFY(m_sim->start(file("ttyLine")));
}

void TestListenCli::cleanup()
{
    m_sim.reset();
}

QProcessEnvironment TestListenCli::environment() const
{
    // The user's own setup.cfg stays out of the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home.path());
    return environment;
}

void TestListenCli::listenerHearsWhatThePollerHad_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<double>("drop");
    QTest::addColumn<double>("corrupt");
    QTest::addColumn<bool>("split");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<QStringList>("failures"); // the outcomes the listener may tell

    const QStringList none;
    const QStringList lost = {"no reply"};
    const QStringList spoiled = {"checksum error"};
    for (const QString protocol : {"ks", "mb"}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", qPrintable(protocol), name) << protocol;
        };
        row("clean line") << 0.0 << 0.0 << false << 0 << 0 << none;
        row("dropped replies") << 0.3 << 0.0 << false << 0 << 0 << lost;
        row("corrupted replies") << 0.0 << 0.3 << false << 0 << 0 << spoiled;
        row("split replies") << 0.0 << 0.0 << true << 0 << 0 << none;
        row("noise after replies") << 0.0 << 0.0 << false << 3 << 0 << none;
        row("latency bursts") << 0.0 << 0.0 << false << 0 << 16 << none;
        row("all at once") << 0.1 << 0.1 << true << 3 << 16 << lost + spoiled;
    }
}

void TestListenCli::listenerHearsWhatThePollerHad()
{
    QFETCH(QString, protocol);
    QFETCH(double, drop);
    QFETCH(double, corrupt);
    QFETCH(bool, split);
    QFETCH(int, extra);
    QFETCH(int, latencyMs);
    QFETCH(QStringList, failures);
    m_sim->setProtocol(protocol == "mb" ? kProtocolModbus : kProtocolNative);
    Faults faults;
    faults.drop = drop;
    faults.corrupt = corrupt;
    faults.split = split;
    faults.extra = extra;
    faults.latencyMs = latencyMs;
    faults.baud = 9600;
    m_sim->setFaults(faults, 35);

    QProcess listener;
    listener.setProcessEnvironment(environment());
    listener.start(PULTIMO_CLI_PATH, {"listen", "--port", m_sim->tapPath(), "--baud", "9600",
                                      "--protocol", "auto", "--csv"});
    // The heading comes once the line is open.
    const QDeadlineTimer opened(kBoundMs);
    while (!listener.canReadLine() && !opened.hasExpired())
        listener.waitForReadyRead(100);
    QCOMPARE(listener.readLine().trimmed(),
             QByteArray("time,address,protocol,asked,answered,round_trip_ms,outcome"));

    QProcess poller;
    poller.setProcessEnvironment(environment());
    poller.start(PULTIMO_CLI_PATH,
                 {"poll", "--port", m_sim->portPath(), "--baud", "9600", "--protocol", protocol,
                  "--interval", "20", "--count", QString::number(kReadings), "--failures-as-rows"});
    QVERIFY(poller.waitForFinished(kBoundMs));
    QVERIFY2(poller.exitCode() == 0, poller.readAllStandardError().constData());
    // A request left unanswered is told once no master would wait any longer.
    QTest::qWait(int(FramePairer::kReplyWaitUs / 1000) + 500);
    ::kill(pid_t(listener.processId()), SIGINT);
    QVERIFY(listener.waitForFinished(kBoundMs));
    QCOMPARE(listener.exitCode(), 0);

    const QList<Told> polled = pollerTold(QString::fromUtf8(poller.readAllStandardOutput()));
    QStringList outcomes;
    const QString heard = "heading\n" + QString::fromUtf8(listener.readAllStandardOutput());
    const QList<Told> listened = listenerTold(heard, outcomes);
    const QString both = "poller:   " + texts(polled) + "\nlistener: " + texts(listened) +
                         "\nstderr: " + QString::fromUtf8(listener.readAllStandardError()) +
                         "\nheard:\n" + heard;
    // A failure's message is cut short; the whole of it goes to the log.
    const auto guard = qScopeGuard([&] {
        if (QTest::currentTestFailed())
            qInfo().noquote() << both;
    });
    QVERIFY2(polled.size() >= kReadings, qPrintable(both));
    QVERIFY2(listened.size() == polled.size(), qPrintable(both));
    for (qsizetype i = 0; i < polled.size(); ++i)
        QVERIFY2(polled[i].same(listened[i]), qPrintable(both));
    // A time-out the poller had too: on a loaded machine a reply may come later than it waits.
    // A spoiled reply may, by a rare chance, hold a whole exception reply with a good CRC.
    for (const QString &outcome : outcomes)
        QVERIFY2(failures.contains(outcome) || outcome == QLatin1String("no reply") ||
                     (corrupt > 0 && outcome.startsWith(QLatin1String("exception "))),
                 qPrintable(outcome + '\n' + both));
    QCOMPARE(m_sim->tapReceivedCount(), 0);
}

void TestListenCli::theTapCountsWhatIsWrittenToIt()
{
    QSerialPort tap(m_sim->tapPath());
    QVERIFY(tap.open(QIODevice::ReadWrite));
    tap.write("\x01\x00\x43", 3);
    QVERIFY(tap.waitForBytesWritten(1000) || tap.bytesToWrite() == 0);
    QTRY_COMPARE(m_sim->tapReceivedCount(), 3);
    // What is written to the tap goes to nobody on the line.
    QCOMPARE(m_sim->receivedCount(), 0);
}

QTEST_GUILESS_MAIN(TestListenCli)
#include "tst_listencli.moc"
