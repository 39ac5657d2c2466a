// Feeds arbitrary bytes as a device profile file. A profile that is read must survive a save: the
// text written for it and the file saved with it read back as the same profile, and a second save
// writes the same text. A refusal of a JSON object names the key at fault. The same bytes also
// make a profile within every range the format allows; that one must never be refused.

#include "cp1251.h"
#include "deviceprofile.h"
#include "fuzzsupport.h"
#include "linespeeds.h"
#include "profilestorage.h"
#include "units.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>

namespace {

const QString &profilePath()
{
    // In memory where there is such a folder: a save is flushed to the disk every time.
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/fuzz_profile-XXXXXX")
                                          : QString());
    static const QString path = folder.filePath(QStringLiteral("profile.json"));
    return path;
}

void requireSurvivesSave(const DeviceProfile &profile)
{
    const QByteArray json = profileToJson(profile);
    const ProfileParse again = profileFromJson(json);
    if (!again.profile) // what was refused and why, for whoever reads the crash
        std::fprintf(stderr, "%s\n%s\n", json.constData(), qPrintable(again.error));
    require(again.profile.has_value(), "a saved profile is refused");
    require(*again.profile == profile, "a save changed the profile");
    require(profileToJson(*again.profile) == json, "a second save changed the file");
}

// Through the disk as well. Only for profiles read from the input: a read takes a buffer of the
// largest size a profile may have, which would slow every run.
void requireSurvivesFile(const DeviceProfile &profile)
{
    require(!writeProfileFile(profilePath(), profile).has_value(), "a profile file is not written");
    const ProfileParse fromDisk = readProfileFile(profilePath());
    require(fromDisk.profile == profile, "the profile file reads back otherwise");
}

// "Ключ «identity.year»: …": the refusal says which key, with its full path (an empty key is «»).
bool namesAKey(const QString &error)
{
    return error.startsWith(QStringLiteral("Ключ «")) && error.contains(QStringLiteral("»: "));
}

template <typename T> std::optional<T> maybe(FuzzedDataProvider &bytes, T low, T high)
{
    if (!bytes.ConsumeBool())
        return std::nullopt;
    return bytes.ConsumeIntegralInRange<T>(low, high);
}

// A scale the device can hold: any finite single-precision number.
float finiteScale(FuzzedDataProvider &bytes)
{
    const float scale = bytes.ConsumeFloatingPoint<float>();
    return std::isfinite(scale) ? scale : 0.0f;
}

// Up to 64 characters of the device's code page (0x98 has no character), without the blanks the
// device fills the text up with.
QString infoText(FuzzedDataProvider &bytes)
{
    const std::string raw = bytes.ConsumeRandomLengthString(64);
    QString text;
    for (const char byte : raw) {
        const auto code = uint8_t(byte);
        text += code == 0x98 ? QChar(u'?') : decodeCp1251(&code, 1).front();
    }
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

DeviceProfile validProfile(FuzzedDataProvider &bytes)
{
    DeviceProfile profile;
    if (bytes.ConsumeBool()) {
        profile.serial = bytes.ConsumeIntegralInRange(0, 9999);
        profile.year = bytes.ConsumeIntegralInRange(2000, 2099);
    }
    profile.address = maybe(bytes, 1, 65000);
    for (auto &parameter : profile.parameters) {
        if (bytes.ConsumeBool()) {
            const int units = int(unitNames().size());
            parameter = ParameterSetting{finiteScale(bytes), bytes.ConsumeIntegralInRange(1, units),
                                         bytes.ConsumeIntegralInRange(0, 3)};
        }
    }
    profile.brightness = maybe(bytes, 0, 2);
    for (auto &setpoint : profile.setpoints)
        setpoint = maybe(bytes, -127, 127);
    for (auto &speed : profile.speeds) {
        if (bytes.ConsumeBool())
            speed = bytes.PickValueInArray(kLineSpeeds);
    }
    if (bytes.ConsumeBool())
        profile.info = infoText(bytes);
    return profile;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startQtApplication("fuzz_profile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProfileParse parse = profileFromJson(file);
    require(parse.profile.has_value() == parse.error.isEmpty(), "a refusal without a reason");
    if (parse.profile) {
        requireSurvivesSave(*parse.profile);
        requireSurvivesFile(*parse.profile);
    } else if (QJsonDocument::fromJson(file).isObject())
        require(namesAKey(parse.error), "a refusal names no key");

    FuzzedDataProvider bytes(data, size);
    requireSurvivesSave(validProfile(bytes));
    return 0;
}
