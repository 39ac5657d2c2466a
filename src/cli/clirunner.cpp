#include "clirunner.h"

#include "exchangetexts.h"
#include "readingscsv.h"
#include "windowtexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <cstdio>

namespace {

// Polling goes on through single misses, as in the window, but not against a silent line.
constexpr int kMissesBeforeGivingUp = 3;

QString protocolName(uint8_t protocol)
{
    return protocol == kProtocolNative ? QStringLiteral("ks") : QStringLiteral("mb");
}

QString optionalNumber(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

} // namespace

CliRunner::CliRunner(const CliRequest &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
    , m_session(request.line)
    , m_out(stdout)
{}

CliRunner::~CliRunner() = default;

void CliRunner::start()
{
    if (m_request.command == CliRequest::Command::WriteAll ||
        m_request.command == CliRequest::Command::Diff) {
        QFile file(m_request.file);
        if (!file.open(QIODevice::ReadOnly)) {
            // Nothing is sent before the profile is known to be sound.
            fail(QStringLiteral("%1: %2").arg(m_request.file, file.errorString()),
                 ExitCode::kUsage);
            return;
        }
        const ProfileParse parse = profileFromJson(file.readAll());
        if (!parse.profile) {
            fail(QStringLiteral("%1: %2").arg(m_request.file, parse.error), ExitCode::kUsage);
            return;
        }
        m_wanted = scoped(*parse.profile, {m_request.withIdentity, m_request.withAddress});
    }
    try {
        m_session.open();
    } catch (const PortError &error) {
        fail(error.text(), ExitCode::kPortFailed);
        return;
    }
    switch (m_request.command) {
    case CliRequest::Command::Find:
        find();
        break;
    case CliRequest::Command::Switch:
        switchProtocol();
        break;
    case CliRequest::Command::Poll:
        poll();
        break;
    case CliRequest::Command::Scan:
        scan();
        break;
    case CliRequest::Command::ReadAll:
        readAll();
        break;
    case CliRequest::Command::WriteAll:
    case CliRequest::Command::Diff:
        compareOrWrite(m_request.command == CliRequest::Command::WriteAll);
        break;
    case CliRequest::Command::Help:
    case CliRequest::Command::Version:
        finish(ExitCode::kDone);
        break;
    }
}

void CliRunner::runOne(RequestSequence::Step step)
{
    m_sequence = std::make_unique<RequestSequence>(m_session);
    m_sequence->add(std::move(step));
    m_sequence->start();
}

void CliRunner::find()
{
    runOne({[this] { m_session.engine().startDiscovery(); },
            [this](const StepResult &result) {
                const std::optional<int> address = m_session.views().values.foundAddress;
                if (!result.ok() || !address) {
                    fail(result.ok() ? ExchangeTexts::noReply() : result.failure,
                         ExitCode::kNoAnswer);
                    return;
                }
                m_out << QStringLiteral("address=%1 protocol=%2\n")
                             .arg(*address)
                             .arg(protocolName(m_session.data().ProtocolMode));
                finish(ExitCode::kDone);
            }});
}

void CliRunner::switchProtocol()
{
    runOne({[this] {
                if (!m_session.engine().switchDeviceProtocol())
                    m_session.views().ShowStatus(WindowTexts::badSwitchAddress());
            },
            [this](const StepResult &result) {
                if (!result.ok()) {
                    fail(result.failure, ExitCode::kNoAnswer);
                    return;
                }
                m_out << QStringLiteral("protocol=%1\n")
                             .arg(protocolName(m_session.data().ProtocolMode));
                finish(ExitCode::kDone);
            }});
}

void CliRunner::poll()
{
    RecordingViews &views = m_session.views();
    views.interval = m_request.intervalMs;
    views.onUnit = [this](int param, const QString &unit) { m_units[param - 1] = unit; };
    views.onReading = [this](int param, double value) {
        // With its offset from UTC, so that the log reads the same anywhere.
        const QDateTime local = QDateTime::currentDateTime();
        const QDateTime now = local.toOffsetFromUtc(local.offsetFromUtc());
        m_out << ReadingsCsv::row(now, param, value, m_units[param - 1]) << '\n';
        m_out.flush();
        if (++m_readings == m_request.count) {
            m_session.engine().stopReadings();
            finish(ExitCode::kDone);
        }
    };
    // An error box ends the readings cycle: the device refused a parameter.
    views.onError = [this](const QString &text) {
        if (m_session.data().exchangeState == ExchangeState::Idle)
            fail(text, ExitCode::kNoAnswer);
    };
    connect(&m_session.engine(), &ExchangeEngine::transactionHandled, this,
            [this](const TraceRecord &record) {
                m_failuresInRow = record.failed() ? m_failuresInRow + 1 : 0;
                if (m_failuresInRow >= kMissesBeforeGivingUp) {
                    m_session.engine().stopReadings();
                    fail(m_session.views().lastStatus, ExitCode::kNoAnswer);
                }
            });
    m_out << ReadingsCsv::header() << '\n';
    m_out.flush();
    m_session.engine().guarded([this] { m_session.engine().startReadings(m_request.params); });
}

void CliRunner::scan()
{
    m_scanner = std::make_unique<LineScanner>(m_session);
    connect(m_scanner.get(), &LineScanner::found, this, [this](const FoundDevice &device) {
        ++m_found;
        m_out << QStringLiteral("baud=%1 protocol=%2 address=%3 serial=%4 year=%5\n")
                     .arg(device.baud)
                     .arg(protocolName(device.protocol))
                     .arg(device.address)
                     .arg(optionalNumber(device.serial), optionalNumber(device.year));
        m_out.flush();
    });
    connect(m_scanner.get(), &LineScanner::finished, this, [this] {
        if (!m_scanner->error().isEmpty())
            fail(m_scanner->error(), ExitCode::kPortFailed);
        else if (m_found == 0)
            fail(ExchangeTexts::noReply(), ExitCode::kNoAnswer);
        else
            finish(ExitCode::kDone);
    });
    m_scanner->start(m_request.scan);
}

void CliRunner::readAll()
{
    m_profiles = std::make_unique<ProfileExchange>(m_session);
    connect(m_profiles.get(), &ProfileExchange::finished, this, [this] {
        if (!m_profiles->answered()) {
            fail(m_profiles->error(), ExitCode::kNoAnswer);
            return;
        }
        const QByteArray json = profileToJson(m_profiles->device());
        if (m_request.file.isEmpty()) {
            m_out << QString::fromUtf8(json);
        } else {
            QFile file(m_request.file);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(json) != json.size()) {
                fail(QStringLiteral("%1: %2").arg(m_request.file, file.errorString()),
                     ExitCode::kUsage);
                return;
            }
        }
        for (auto it = m_profiles->refusals().begin(); it != m_profiles->refusals().end(); ++it)
            fail(QStringLiteral("%1: %2").arg(it.key(), it.value()), ExitCode::kNoAnswer);
        finish(ExitCode::kDone);
    });
    m_profiles->readAll();
}

void CliRunner::compareOrWrite(bool writing)
{
    m_profiles = std::make_unique<ProfileExchange>(m_session);
    connect(m_profiles.get(), &ProfileExchange::finished, this, [this] { finishProfileCompare(); });
    if (writing)
        m_profiles->write(m_wanted);
    else
        m_profiles->compare(m_wanted);
}

void CliRunner::finishProfileCompare()
{
    const QList<ProfileRow> rows = m_profiles->rows();
    m_out << formatTable(rows);
    m_out.flush();
    if (!m_profiles->answered()) {
        fail(m_profiles->error(), ExitCode::kNoAnswer);
        return;
    }
    if (!m_profiles->refusals().isEmpty()) {
        fail(m_profiles->refusals().begin().value(), ExitCode::kNoAnswer);
        return;
    }
    const bool differs =
        std::any_of(rows.begin(), rows.end(), [](const ProfileRow &row) { return row.differs(); });
    finish(differs ? ExitCode::kDifferences : ExitCode::kDone);
}

void CliRunner::fail(const QString &text, int code)
{
    QTextStream(stderr) << m_request.line.portName << ": " << text << '\n';
    finish(code);
}

void CliRunner::finish(int code)
{
    if (m_finished)
        return;
    m_finished = true;
    m_out.flush();
    QMetaObject::invokeMethod(
        qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}
