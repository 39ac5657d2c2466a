#pragma once

#include "language.h"

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line.
struct CommandLine
{
    enum class Request { Run, Help, Version, Error };

    Request request = Request::Run;
    // Empty: the port kept in the configuration. Otherwise the port for this run only.
    QString portName;
    // Empty: the usual setup.cfg.
    QString configPath;
    // Empty: the one setup.cfg names, else Russian. Set beside help and errors too, for their
    // texts.
    std::optional<Language> language;
    // Why the command line was refused.
    QString error;

    bool operator==(const CommandLine &) const = default;
};

// `arguments` as QCoreApplication::arguments() gives them: the program first. Help and version win
// over any mistake beside them, so they answer even before Qt has taken out its own options.
CommandLine parseCommandLine(const QStringList &arguments);

// Needs the application object for the program's name.
QString commandLineHelp();

QString versionText();
