#include "appconfig.h"
#include "applicationsetup.h"
#include "commandline.h"
#include "grouptitlestyle.h"
#include "hinttiming.h"
#include "mainwindow.h"
#include "translation.h"

#include <QApplication>
#include <QNetworkProxyFactory>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// What is printed instead of a run, in the language the command line names (setup.cfg is not read
// for it); returns the exit code.
int answer(const QStringList &arguments)
{
    const Translation translation(parseCommandLine(arguments).language.value_or(Language::Russian));
    // Again, so that its texts come in that language.
    const CommandLine line = parseCommandLine(arguments);
    switch (line.request) {
    case CommandLine::Request::Help:
        print(stdout, commandLineHelp());
        return 0;
    case CommandLine::Request::Version:
        print(stdout, versionText() + QLatin1Char('\n'));
        return 0;
    case CommandLine::Request::Error:
    case CommandLine::Request::Run:
        break;
    }
    print(stderr, line.error + QLatin1Char('\n') +
                      QCoreApplication::translate("CommandLine", "Справка: pultimo --help") +
                      QLatin1Char('\n'));
    return 1;
}

bool printsOnly(const CommandLine &line)
{
    return line.request == CommandLine::Request::Help ||
           line.request == CommandLine::Request::Version;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help and the version are answered without the window system, so that they work where no
    // display is. Everything else is judged once Qt has taken out its own options (-platform…).
    if (printsOnly(parseCommandLine(argumentsOf(argc, argv)))) {
        const QCoreApplication app(argc, argv);
        return answer(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pultimo"));
    const QStringList arguments = QApplication::arguments();
    const CommandLine line = parseCommandLine(arguments);
    if (line.request != CommandLine::Request::Run)
        return answer(arguments);
    const QString configPath = line.configPath.isEmpty() ? configFilePath() : line.configPath;
    // Read once, for the language and the window; without a port named, the window picks one.
    const AppConfig config = loadConfig(configPath, QString());
    // Before the window is built: its forms take their texts then. The command line wins over the
    // file.
    const Language language = line.language ? *line.language : config.language;
    const Translation translation(language);
    // The system's style, with group-box titles set into the frame as the pixel layout expects.
    QApplication::setStyle(new GroupTitleStyle(QApplication::style()->name()));
    HintTiming::installStyle();
    // The update check goes through the proxy the system is set up with.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    Tz z(configPath, config);
    z.setLanguage(language);
    if (!line.portName.isEmpty())
        z.setPortForThisRun(line.portName);
    if (line.replyTimeoutMs)
        z.setReplyTimeoutForThisRun(*line.replyTimeoutMs);
    setUpApplication(app, z);
    z.show();
    return app.exec();
}
