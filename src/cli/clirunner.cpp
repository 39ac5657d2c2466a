/*
 * Carries out one parsed command on a LineSession and turns its outcome into the process exit
 * code. start first checks the profile and the output file, then opens the port and hands the
 * command to a helper kept in a member (a RequestSequence, CliPoll, LineScanner, ProfileExchange
 * or CliCommission), whose signals lead back to print, fail and finish. Everything for standard
 * output goes through print, which turns a write error into kOutputFailed. finish queues the
 * application's exit once, so the first exit code chosen stands and later ones are ignored.
 */
#include "clirunner.h"

#include "exchangetexts.h"
#include "outputfile.h"
#include "profilestorage.h"
#include "readingscsv.h"

#include <QCoreApplication>

namespace {

// A missing serial or year prints as "-", so every scan row keeps all its fields.
QString optionalNumber(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

QString outputFailure(const QFileDevice &device)
{
    return QStringLiteral("Стандартный вывод: ошибка записи (%1)").arg(device.errorString());
}

} // namespace

CliRunner::CliRunner(const CliRequest &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
    , m_session(request.line)
{
    // DontCloseHandle: closing m_stdout leaves the process's standard output open.
    m_stdout.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    // Nothing here shows the transactions kept: --verbose prints each as it happens.
    m_session.engine().trace().setCapacity(0);
    // m_out writes through m_stdout so print can check the file's error as well as the stream's
    // status.
    m_out.setDevice(&m_stdout);
}

CliRunner::~CliRunner() = default;

void CliRunner::start()
{
    const bool usesProfile = m_request.command == CliRequest::Command::WriteAll ||
                             m_request.command == CliRequest::Command::Diff;
    // Nothing is sent before the profile is known to be sound.
    if (usesProfile && !loadProfile())
        return;
    // Nor before the output is known to be a file that may be written.
    if (const auto why = writesFile() ? OutputFile::refusal(m_request.file) : std::nullopt) {
        fail(QStringLiteral("%1: %2").arg(m_request.file, *why), ExitCode::kOutputFailed);
        return;
    }
    // A plan needs no line: it is written without opening the port.
    if (m_request.command == CliRequest::Command::Plan) {
        writePlan();
        return;
    }
    try {
        // A port that cannot be opened throws PortError and ends with kPortFailed, before any
        // command runs.
        m_session.open();
    } catch (const PortError &error) {
        failOnLine(error.text(), ExitCode::kPortFailed);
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
    case CliRequest::Command::Commission:
        commission();
        break;
    case CliRequest::Command::Plan:
    case CliRequest::Command::Help:
    case CliRequest::Command::Version:
        // Plan has returned above; Help and Version have nothing to send and end as done.
        finish(ExitCode::kDone);
        break;
    }
}

void CliRunner::interrupt(int signalNumber)
{
    // Checked in order: a poll ends as done; a write-all stops its profile exchange and reports
    // what was left; a commission ends after its summary; anything else exits at once with
    // kSignalBase plus the signal number.
    if (m_poll) {
        m_poll->stop();
    } else if (m_profiles && m_request.command == CliRequest::Command::WriteAll) {
        m_interrupted = true;
        m_profiles->stop(); // finishProfileCompare reports what was not written
    } else if (m_commission && m_commission->stop(ExitCode::kSignalBase + signalNumber)) {
        // Ends once the summary is written.
    } else {
        finish(ExitCode::kSignalBase + signalNumber);
    }
}

bool CliRunner::writesFile() const
{
    // Only read-all and plan write a file, and only for a name other than standard output; an
    // empty name means standard output.
    const bool writer = m_request.command == CliRequest::Command::ReadAll ||
                        m_request.command == CliRequest::Command::Plan;
    return writer && !m_request.file.isEmpty() && !OutputFile::isStandardOutput(m_request.file);
}

bool CliRunner::loadProfile()
{
    const ProfileParse parse = readProfileFile(m_request.file);
    if (!parse.profile) {
        fail(parse.error, ExitCode::kUsage);
        return false;
    }
    // The profile is narrowed by the identity and address options before anything else is checked.
    m_wanted = scoped(*parse.profile, {m_request.withIdentity, m_request.withAddress});
    if (!m_wanted.holdsSettings()) {
        fail(QStringLiteral("%1: в профиле нет настроек для записи или сравнения")
                 .arg(m_request.file),
             ExitCode::kUsage);
        return false;
    }
    // Addresses are checked against Modbus limits only when the line speaks Modbus.
    const QString addressFault =
        m_request.line.protocol == kProtocolModbus ? modbusAddressFault(m_wanted) : QString();
    if (!addressFault.isEmpty()) {
        fail(QStringLiteral("%1: %2").arg(m_request.file, addressFault), ExitCode::kUsage);
        return false;
    }
    return true;
}

void CliRunner::runOne(RequestSequence::Step step)
{
    // Each call replaces the sequence; its one step is the request and the handler of its result.
    m_sequence = std::make_unique<RequestSequence>(m_session);
    m_sequence->add(std::move(step));
    m_sequence->start();
}

void CliRunner::find()
{
    runOne({[this] { m_session.engine().startDiscovery(); },
            [this](const StepResult &result) {
                const std::optional<DiscoveryAnswer> &found = result.values.found;
                if (!result.ok() || !found) {
                    // A good exchange that found nothing still counts as no reply.
                    failOnLine(result.ok() ? ExchangeTexts::noReply() : result.failure,
                               ExitCode::kNoAnswer);
                    return;
                }
                // print has already failed the run when it returns false, so finish is reached
                // only once the line is written.
                if (print(QStringLiteral("address=%1 protocol=%2\n")
                              .arg(found->address)
                              .arg(protocolName(m_session.data().ProtocolMode))))
                    finish(ExitCode::kDone);
            }});
}

void CliRunner::switchProtocol()
{
    runOne({[this] {
                // A false return from the engine refuses the step with the bad-address text.
                if (!m_session.engine().switchDeviceProtocol())
                    throw RequestRefused(ExchangeTexts::badAddress());
            },
            [this](const StepResult &result) {
                if (!result.ok()) {
                    failOnLine(result.failure, ExitCode::kNoAnswer);
                    return;
                }
                if (print(QStringLiteral("protocol=%1\n")
                              .arg(protocolName(m_session.data().ProtocolMode))))
                    finish(ExitCode::kDone);
            }});
}

void CliRunner::poll()
{
    const bool failureRows = m_request.failuresAsRows;
    m_poll = std::make_unique<CliPoll>(m_session);
    connect(
        m_poll.get(), &CliPoll::reading, this,
        [this, failureRows](const QDateTime &time, int param, double value, const QString &unit) {
            // When failures are rows too, readings take the row shape that leaves the failure
            // field out.
            print((failureRows ? ReadingsCsv::rowWithoutFailure(time, param, value, unit)
                               : ReadingsCsv::row(time, param, value, unit)) +
                  u'\n');
        });
    connect(m_poll.get(), &CliPoll::failed, this, [this, failureRows](const CliPoll::Failure &f) {
        // Every failure goes to standard error; it becomes a CSV row as well only when failureRows
        // is set.
        QTextStream(stderr) << m_request.line.portName << ": " << f.text << '\n';
        if (failureRows)
            print(ReadingsCsv::failureRow(f.time, f.param, f.text) + u'\n');
    });
    connect(m_poll.get(), &CliPoll::ended, this, [this](const QString &error) {
        if (error.isEmpty())
            finish(ExitCode::kDone);
        else
            failOnLine(error, ExitCode::kNoAnswer);
    });
    // The polling starts only once the header is written.
    if (print((failureRows ? ReadingsCsv::headerWithFailures() : ReadingsCsv::header()) + u'\n'))
        m_poll->start({m_request.params, m_request.intervalMs, m_request.count});
}

void CliRunner::scan()
{
    m_scanner = std::make_unique<LineScanner>(m_session);
    connect(m_scanner.get(), &LineScanner::found, this, [this](const FoundDevice &device) {
        ++m_found;
        const QString baud =
            device.speedIsServers ? QStringLiteral("server") : QString::number(device.baud);
        // A failed write stops the scan; finish has already run, so the finished handler's exit
        // code is ignored.
        if (!print(QStringLiteral("baud=%1 protocol=%2 address=%3 serial=%4 year=%5\n")
                       .arg(baud)
                       .arg(protocolName(device.protocol))
                       .arg(device.address)
                       .arg(optionalNumber(device.serial), optionalNumber(device.year))))
            m_scanner->stop();
    });
    connect(m_scanner.get(), &LineScanner::finished, this, [this] {
        // A scanner error wins over finding nothing; one device found is enough for kDone.
        if (!m_scanner->error().isEmpty())
            failOnLine(m_scanner->error(), ExitCode::kPortFailed);
        else if (m_found == 0)
            failOnLine(ExchangeTexts::noReply(), ExitCode::kNoAnswer);
        else
            finish(ExitCode::kDone);
    });
    m_scanner->start(m_request.scan);
}

void CliRunner::readAll()
{
    m_profiles = std::make_unique<ProfileExchange>(m_session);
    connect(m_profiles.get(), &ProfileExchange::finished, this, &CliRunner::finishReadAll);
    m_profiles->readAll();
}

void CliRunner::finishReadAll()
{
    DeviceProfile device = m_profiles->device();
    device.unread = m_profiles->unread();
    // A profile short of settings would pass for the device's whole one: the old file stays,
    // unless what was read is asked for.
    const bool whole = device.unread.isEmpty();
    // The profile is written when nothing was left unread, or with --partial when what was read
    // still holds settings; a failed write ends here.
    if ((whole || (m_request.partial && device.holdsSettings())) && !writeProfile(device))
        return;
    // Each failOnLine below prints its message, but only the first one's exit code takes effect:
    // with a refusal, the final finish(kDone) is ignored and the run exits with kNoAnswer.
    if (!m_profiles->answered())
        failOnLine(m_profiles->error(), ExitCode::kNoAnswer);
    const Refusals &refusals = m_profiles->refusals();
    for (auto it = refusals.begin(); it != refusals.end(); ++it)
        failOnLine(QStringLiteral("%1: %2").arg(it.key(), it.value()), ExitCode::kNoAnswer);
    if (!whole)
        failOnLine(QStringLiteral("Не прочитаны: %1").arg(device.unread.join(u", ")),
                   ExitCode::kNoAnswer);
    finish(ExitCode::kDone);
}

bool CliRunner::writeProfile(const DeviceProfile &device)
{
    // Without a file the profile goes to standard output as JSON.
    if (!writesFile())
        return print(QString::fromUtf8(profileToJson(device)));
    if (const auto error = writeProfileFile(m_request.file, device)) {
        fail(*error, ExitCode::kOutputFailed);
        return false;
    }
    return true;
}

void CliRunner::compareOrWrite(bool writing)
{
    // m_wanted was set by loadProfile in start.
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
    // The table is printed first, whatever the outcome.
    if (!print(formatTable(rows)))
        return;
    const QStringList &unwritten = m_profiles->unwritten();
    const QStringList &unconfirmed = m_profiles->unconfirmed();
    if (m_request.command == CliRequest::Command::WriteAll && !unwritten.isEmpty())
        QTextStream(stderr) << QStringLiteral("Не записаны: %1\n").arg(unwritten.join(u", "));
    // Sent, but whether the unit took them only a read-back can tell.
    if (!unconfirmed.isEmpty())
        QTextStream(stderr) << QStringLiteral("Не подтверждены: %1\n").arg(unconfirmed.join(u", "));
    // Exit codes by precedence: no answer, then the first refusal, then an interrupt, then
    // kDifferences if any row differs, else kDone.
    if (!m_profiles->answered()) {
        failOnLine(m_profiles->error(), ExitCode::kNoAnswer);
        return;
    }
    if (!m_profiles->refusals().isEmpty()) {
        failOnLine(m_profiles->refusals().begin().value(), ExitCode::kNoAnswer);
        return;
    }
    // Stopped by a signal: the read-backs, if not the writes, are unfinished.
    if (m_interrupted) {
        finish(ExitCode::kNoAnswer);
        return;
    }
    const bool differs =
        std::any_of(rows.begin(), rows.end(), [](const ProfileRow &row) { return row.differs(); });
    finish(differs ? ExitCode::kDifferences : ExitCode::kDone);
}

void CliRunner::commission()
{
    m_commission = std::make_unique<CliCommission>(m_session);
    connect(m_commission.get(), &CliCommission::unitDone, this,
            [this](const QString &line) { print(line + u'\n'); });
    connect(m_commission.get(), &CliCommission::ended, this,
            [this](int code, const QString &error) {
                // Errors with kNoAnswer are about the line and get the port name; others, such as
                // usage or report errors, do not.
                if (error.isEmpty())
                    finish(code);
                else if (code == ExitCode::kNoAnswer)
                    failOnLine(error, code);
                else
                    fail(error, code);
            });
    m_commission->start(m_request);
}

void CliRunner::writePlan()
{
    // The CSV goes to standard output or to the named file, failing with kOutputFailed if the file
    // can't be written.
    const QString csv = planCsv(m_request.plan);
    if (!writesFile()) {
        if (print(csv))
            finish(ExitCode::kDone);
        return;
    }
    if (const auto why = OutputFile::write(m_request.file, csv.toUtf8())) {
        fail(QStringLiteral("%1: %2").arg(m_request.file, *why), ExitCode::kOutputFailed);
        return;
    }
    finish(ExitCode::kDone);
}

bool CliRunner::print(const QString &text)
{
    m_out << text;
    // Flushed at each call so the status checked below reflects this text.
    m_out.flush();
    if (m_out.status() == QTextStream::Ok && m_stdout.error() == QFileDevice::NoError)
        return true;
    fail(outputFailure(m_stdout), ExitCode::kOutputFailed);
    return false;
}

void CliRunner::fail(const QString &text, int code)
{
    QTextStream(stderr) << text << '\n';
    finish(code);
}

void CliRunner::failOnLine(const QString &text, int code)
{
    // Prefixes the port name, as for every failure on the line.
    fail(QStringLiteral("%1: %2").arg(m_request.line.portName, text), code);
}

void CliRunner::finish(int code)
{
    if (m_finished)
        return;
    m_finished = true;
    // Queued, so the exit takes effect once control is back in the event loop, after the current
    // handler returns.
    QMetaObject::invokeMethod(
        qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}
