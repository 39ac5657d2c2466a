#include "appconfig.h"

#include "configtexts.h"
#include "filefacts.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr QByteArrayView kForm = "form";
constexpr QByteArrayView kPort = "Port";
constexpr QByteArrayView kUpdate = "Update";

constexpr int kProtocolModes = 2;
// Far beyond any configuration; a bigger file is something else under this name.
constexpr qint64 kMaxConfigBytes = 1024 * 1024;

std::optional<int> within(std::optional<int> value, int count)
{
    return value && *value >= 0 && *value < count ? value : std::nullopt;
}

std::optional<int> between(std::optional<int> value, int low, int high)
{
    return value && *value >= low && *value <= high ? value : std::nullopt;
}

// An empty host or key is as unusable as a missing one.
QString textOr(std::optional<QString> value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

// Something under the name that is no configuration file: a folder, a pipe, a device, or a
// file far too big for one. A name that cannot be looked at does not count: opening it tells why.
bool isForeign(const QString &path)
{
    const FileFacts facts = fileFacts(path);
    return facts.exists && (!facts.regular || facts.size > kMaxConfigBytes);
}

// Qt's own reasons are English; the operator gets one of these.
QString saveFailureReason(const QFileDevice &device, const QFileInfo &target)
{
    if (!target.dir().exists())
        return ConfigTexts::noConfigFolder();
    if (target.isDir())
        return ConfigTexts::configIsFolder();
    switch (device.error()) {
    case QFileDevice::ReadError:
        return ConfigTexts::configUnreadable();
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return ConfigTexts::configWriteFailed();
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return ConfigTexts::configNoAccess();
    default:
        return ConfigTexts::configFileSystemError();
    }
}

QString saveError(const QFileDevice &device, const QString &path)
{
    return ConfigTexts::configSaveFailed().arg(QDir::toNativeSeparators(path),
                                               saveFailureReason(device, QFileInfo(path)));
}

// What the settings dialog chooses.
// A file without the line keeps without it while the time-out stays the usual one.
void writeReplyTimeout(const AppConfig &config, IniFile &file)
{
    if (config.replyTimeoutMs != kDefaultReplyTimeoutMs || file.value(kPort, "Timeout"))
        file.setInt(kPort, "Timeout", config.replyTimeoutMs);
}

void writeLineValues(const AppConfig &config, IniFile &file)
{
    file.setValue(kPort, "Port", config.portName);
    file.setInt(kPort, "Baud", config.baudIndex);
    writeReplyTimeout(config, file);
    file.setInt(kPort, "prot", config.protocolMode);
}

// In the order a new file lists them. The update settings are never written: a file without them
// follows the build's values, so that a later build with a new host or key reaches existing
// installations.
void writeValues(const AppConfig &config, IniFile &file)
{
    file.setInt(kForm, "left", config.left);
    file.setInt(kForm, "top", config.top);
    file.setValue(kPort, "Port", config.portName);
    file.setInt(kPort, "Baud", config.baudIndex);
    file.setInt(kPort, "Pause", config.pollPause);
    writeReplyTimeout(config, file);
    file.setInt(kPort, "prot", config.protocolMode);
    file.setBool(kPort, "SP", config.spFlag);
    file.setBool(kUpdate, "Update", config.checkUpdatesAtStart);
}

using ValueWriter = void (*)(const AppConfig &, IniFile &);

// Replaces the file as a whole or not at all, with what `write` puts into the text on disk.
std::optional<QString> saveWith(ValueWriter write, const AppConfig &config, const QString &path)
{
    // The operator was told at the start; such a file is never written over.
    if (isForeign(path))
        return std::nullopt;
    QByteArray existing;
    QFile source(path);
    const bool exists = source.exists();
    if (exists) {
        // Rewriting a file that could not be read would lose what else it holds.
        if (!source.open(QIODevice::ReadOnly))
            return saveError(source, path);
        existing = source.read(kMaxConfigBytes);
        if (source.error() != QFileDevice::NoError)
            return saveError(source, path);
        // Windows renames nothing over a file that is open.
        source.close();
    }
    IniFile file(existing);
    write(config, file);
    const QByteArray text = file.bytes();
    if (exists && text == existing)
        return std::nullopt;
    QSaveFile target(path);
    // A writable file in a folder the user cannot write is saved in place.
    target.setDirectWriteFallback(true);
    // The explicit flush matters: commit() does not notice a failed flush of the buffered text
    // and would rename a truncated file over the good one (QTBUG-75077).
    if (!target.open(QIODevice::WriteOnly) || target.write(text) != text.size() ||
        !target.flush() || !target.commit())
        return saveError(target, path);
    return std::nullopt;
}

} // namespace

QString lineSpeedText(int baudIndex)
{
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
    const QString folder =
        documents.isEmpty() ? QStringLiteral("Pultimo/") : documents + QStringLiteral("/Pultimo/");
    QDir().mkpath(folder);
    return folder;
}

QString configFilePath()
{
    return configFolder() + QStringLiteral("setup.cfg");
}

AppConfig configFromText(const QByteArray &text, const QString &defaultPort)
{
    const IniFile file(text);
    AppConfig config;
    config.portName = defaultPort;
    config.left = file.intValue(kForm, "left").value_or(config.left);
    config.top = file.intValue(kForm, "top").value_or(config.top);
    config.language =
        languageFromCode(file.value(kForm, "Lang").value_or(QString())).value_or(config.language);
    config.portName = textOr(file.value(kPort, "Port"), config.portName);
    config.baudIndex =
        within(file.intValue(kPort, "Baud"), kLineSpeeds.size()).value_or(config.baudIndex);
    config.pollPause = file.intValue(kPort, "Pause").value_or(config.pollPause);
    config.replyTimeoutMs = between(file.intValue(kPort, "Timeout"), 1, kLongestReplyTimeoutMs)
                                .value_or(config.replyTimeoutMs);
    config.protocolMode = static_cast<std::uint8_t>(
        within(file.intValue(kPort, "prot"), kProtocolModes).value_or(config.protocolMode));
    config.spFlag = file.boolValue(kPort, "SP").value_or(config.spFlag);
    config.checkUpdatesAtStart =
        file.boolValue(kUpdate, "Update").value_or(config.checkUpdatesAtStart);
    UpdateSettings &update = config.update;
    update.vendorHost = textOr(file.value(kUpdate, "VendorHost"), update.vendorHost);
    update.vendorWebHost = textOr(file.value(kUpdate, "VendorWebHost"), update.vendorWebHost);
    update.publicKeyHex = textOr(file.value(kUpdate, "PublicKey"), update.publicKeyHex);
    return config;
}

QByteArray configText(const AppConfig &config, const QByteArray &existing)
{
    IniFile file(existing);
    writeValues(config, file);
    return file.bytes();
}

std::optional<QString> foreignConfigNotice(const QString &path)
{
    if (!isForeign(path))
        return std::nullopt;
    return ConfigTexts::configNotAConfig().arg(QDir::toNativeSeparators(path));
}

AppConfig loadConfig(const QString &path, const QString &defaultPort)
{
    // Checked before opening: opening a FIFO would block the start.
    if (isForeign(path))
        return configFromText({}, defaultPort);
    QFile source(path);
    return configFromText(source.open(QIODevice::ReadOnly) ? source.read(kMaxConfigBytes)
                                                           : QByteArray(),
                          defaultPort);
}

std::optional<QString> saveConfig(const AppConfig &config, const QString &path)
{
    return saveWith(writeValues, config, path);
}

std::optional<QString> saveLineConfig(const AppConfig &config, const QString &path)
{
    return saveWith(writeLineValues, config, path);
}
