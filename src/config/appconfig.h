#pragma once

#include "language.h"
#include "linespeeds.h"
#include "updatesettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The line speeds as the title and the settings dialog show them: plain numbers.
QString lineSpeedText(int baudIndex);
QStringList lineSpeedTexts();

// What survives from one run to the next in setup.cfg.
struct AppConfig
{
    int left = 0;
    int top = 0;
    QString portName = QStringLiteral("COM1");
    int baudIndex = 3;             // into kLineSpeeds
    int pollPause = 500;           // ms
    std::uint8_t protocolMode = 1; // 0 native, 1 Modbus RTU
    // Carried from the file to the file; nothing else reads it.
    bool spFlag = true;
    bool checkUpdatesAtStart = true;
    // Read only, like the update settings: the operator sets it in the file, and a save keeps the
    // line as it was written. An unknown value gives Russian.
    Language language = Language::Russian;
    UpdateSettings update;

    bool operator==(const AppConfig &) const = default;
};

// The user's documents folder + "Pultimo/", created if missing; "Pultimo/" relative to the working
// folder when the documents folder is unknown.
QString configFolder();
QString configFilePath();

// The values a file's text gives; every missing or unusable value gives its default, the port
// `defaultPort` (the machine's own choice where there is one).
AppConfig configFromText(const QByteArray &text, const QString &defaultPort = AppConfig().portName);
// The text of existing with config's values written into it. Values that read back the same
// keep their lines as they are; nothing else in the text changes.
QByteArray configText(const AppConfig &config, const QByteArray &existing);

// What to tell the operator, once at the start, when the path holds something that is not a
// configuration file (not a regular file, or far too big for one). Such a file is neither read
// nor written.
std::optional<QString> foreignConfigNotice(const QString &path);

// A missing, unreadable or foreign file gives the defaults.
AppConfig loadConfig(const QString &path, const QString &defaultPort = AppConfig().portName);

// Replaces the file as a whole or not at all, keeping what else it holds; a file in a folder that
// cannot be written is written in place. Returns the text to show the operator when the save
// failed.
[[nodiscard]] std::optional<QString> saveConfig(const AppConfig &config, const QString &path);

// The same for the line alone (port, speed, protocol): the rest of the file stays as it is on
// disk, so a choice survives a crash while the window's place waits for the close.
[[nodiscard]] std::optional<QString> saveLineConfig(const AppConfig &config, const QString &path);
