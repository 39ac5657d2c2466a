/*
 * Reads and writes the program's configuration file by section and key through ProfileFile.
 * loadConfig starts from AppConfig's defaults and takes a file value only when it is present,
 * non-empty or in range. saveConfig first reads the existing file so that keys it does not own
 * survive, overwrites its own keys, and replaces the file through QSaveFile. The remaining helpers
 * give the speed texts and the folder and path of the file.
 */
#include "appconfig.h"

#include "profilefile.h"
#include "windowtexts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr QStringView kForm = u"form";
constexpr QStringView kPort = u"Port";
constexpr QStringView kUpdate = u"Update";

constexpr int kProtocolModes = 2;

// A value outside 0..count-1 is dropped, so the default stays: with count 2, prot=2 or prot=-1
// keeps config.protocolMode.
std::optional<int> within(std::optional<int> value, int count)
{
    return value && *value >= 0 && *value < count ? value : std::nullopt;
}

// An empty host or key is as unusable as a missing one.
QString textOr(std::optional<QString> value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

QString saveError(const QString &path, const QString &reason)
{
    return WindowTexts::kConfigSaveFailed.arg(QDir::toNativeSeparators(path), reason);
}

// Writes back exactly the eleven keys loadConfig reads, under the same sections and names; the two
// lists must change together.
void writeValues(const AppConfig &config, ProfileFile &file)
{
    file.setInt(kForm, u"left", config.left);
    file.setInt(kForm, u"top", config.top);
    file.setValue(kPort, u"Port", config.portName);
    file.setInt(kPort, u"Baud", config.baudIndex);
    file.setInt(kPort, u"Pause", config.pollPause);
    file.setInt(kPort, u"prot", config.protocolMode);
    file.setBool(kPort, u"SP", config.spFlag);
    file.setBool(kUpdate, u"Update", config.checkUpdatesAtStart);
    file.setValue(kUpdate, u"VendorHost", config.update.vendorHost);
    file.setValue(kUpdate, u"VendorWebHost", config.update.vendorWebHost);
    file.setValue(kUpdate, u"PublicKey", config.update.publicKeyHex);
}

} // namespace

QString lineSpeedText(int baudIndex)
{
    // The index must lie within kLineSpeeds; loadConfig only keeps a stored Baud that does.
    return QString::number(kLineSpeeds.at(baudIndex));
}

QStringList lineSpeedTexts()
{
    QStringList texts;
    for (const int speed : kLineSpeeds)
        texts.append(QString::number(speed));
    return texts;
}

QString configFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location, the folder is relative to the working directory.
    const QString folder =
        documents.isEmpty() ? QStringLiteral("Pultimo/") : documents + QStringLiteral("/Pultimo/");
    // Created on each call so that a first save can open a file in it; the result is not checked
    // here.
    QDir().mkpath(folder);
    return folder;
}

QString configFilePath()
{
    return configFolder() + QStringLiteral("setup.cfg");
}

AppConfig loadConfig(const QString &path, const QString &defaultPort)
{
    QFile source(path);
    // A missing or unreadable file gives an empty profile, so every field keeps its default.
    const ProfileFile file(source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray());
    AppConfig config;
    // Set before reading, so a missing or empty Port key falls back to the caller's port.
    config.portName = defaultPort;
    config.left = file.intValue(kForm, u"left").value_or(config.left);
    config.top = file.intValue(kForm, u"top").value_or(config.top);
    config.portName = textOr(file.value(kPort, u"Port"), config.portName);
    config.baudIndex =
        within(file.intValue(kPort, u"Baud"), kLineSpeeds.size()).value_or(config.baudIndex);
    config.pollPause = file.intValue(kPort, u"Pause").value_or(config.pollPause);
    // The narrowing holds because within leaves only 0 or 1.
    config.protocolMode = static_cast<std::uint8_t>(
        within(file.intValue(kPort, u"prot"), kProtocolModes).value_or(config.protocolMode));
    config.spFlag = file.boolValue(kPort, u"SP").value_or(config.spFlag);
    config.checkUpdatesAtStart =
        file.boolValue(kUpdate, u"Update").value_or(config.checkUpdatesAtStart);
    UpdateSettings &update = config.update;
    update.vendorHost = textOr(file.value(kUpdate, u"VendorHost"), update.vendorHost);
    update.vendorWebHost = textOr(file.value(kUpdate, u"VendorWebHost"), update.vendorWebHost);
    update.publicKeyHex = textOr(file.value(kUpdate, u"PublicKey"), update.publicKeyHex);
    return config;
}

std::optional<QString> saveConfig(const AppConfig &config, const QString &path)
{
    QFile existing(path);
    ProfileFile file;
    // A missing file starts from an empty profile; only a present but unreadable one stops the
    // save.
    if (existing.exists()) {
        // Rewriting a file that could not be read would lose what else it holds.
        if (!existing.open(QIODevice::ReadOnly))
            return saveError(path, existing.errorString());
        file = ProfileFile(existing.readAll());
    }
    writeValues(config, file);
    QSaveFile target(path);
    const QByteArray text = file.toUtf8();
    // The explicit flush matters: commit() does not notice a failed flush of the buffered text
    // and would rename a truncated file over the good one (QTBUG-75077).
    if (!target.open(QIODevice::WriteOnly) || target.write(text) != text.size() ||
        !target.flush() || !target.commit())
        return saveError(path, target.errorString());
    // No text means the file was written and committed.
    return std::nullopt;
}
