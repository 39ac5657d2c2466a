/*
 * Entry point of pultimo-cli: setup.cfg supplies the line's defaults, the arguments are parsed
 * against them, help and version are answered at once, and any other command goes to a CliRunner
 * that ends the event loop with its exit code. A SignalWatcher hands SIGINT and SIGTERM to the
 * runner's interrupt.
 */
#include "appconfig.h"
#include "cliarguments.h"
#include "clirunner.h"
#include "programinfo.h"
#include "signalwatcher.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

// Compilation fails if either default time-out changes without the other.
static_assert(kDefaultReplyTimeoutMs == ExchangeEngine::kReplyTimeoutMs,
              "setup.cfg's default time-out is the exchange's own");

LineSettings lineFromConfig(const AppConfig &config)
{
    LineSettings line;
    line.portName = config.portName;
    // loadConfig passes every value through configFromText, which keeps baudIndex inside
    // kLineSpeeds; at() would throw otherwise.
    line.baud = kLineSpeeds.at(std::size_t(config.baudIndex));
    line.protocol = config.protocolMode;
    line.replyTimeoutMs = config.replyTimeoutMs;
    return line;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's own event loop rather than GLib's, which costs more on each of the several turns a
    // poll takes; a program without widgets has nothing that needs GLib's.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Made after the variable is set, so the event loop it creates already sees it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pultimo-cli"));
    QCoreApplication::setApplicationVersion(ProgramInfo::kVersion);

    const AppConfig config = loadConfig(configFilePath());
    const CliParse parse =
        parseCliArguments(QCoreApplication::arguments(), lineFromConfig(config), config.pollPause);
    // A usage error goes to standard error with the help text and gives exit code 2.
    if (!parse.error.isEmpty()) {
        QTextStream(stderr) << parse.error << '\n' << cliHelp();
        return ExitCode::kUsage;
    }
    switch (parse.request.command) {
    case CliRequest::Command::Help:
        QTextStream(stdout) << cliHelp();
        return ExitCode::kDone;
    case CliRequest::Command::Version:
        QTextStream(stdout) << "pultimo-cli " << ProgramInfo::kVersion << '\n'
                            << ProgramInfo::licenceNotice() << '\n';
        return ExitCode::kDone;
    default:
        break;
    }
    // Only the line's category gets debug output.
    if (parse.request.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("pultimo.line.debug=true"));
    CliRunner runner(parse.request);
    // Made after the runner, so it is destroyed first and signals get their default handling back
    // before the runner goes.
    SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &SignalWatcher::interrupted, &runner, &CliRunner::interrupt);
    // start only sets the command going; exec returns the code the runner ends the loop with.
    runner.start();
    return QCoreApplication::exec();
}
