#pragma once

#include "transactionresult.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The factory number's range, as the device shows it: four digits, the year's two.
inline constexpr int kHighestSerial = 9999;
inline constexpr int kFirstYear = 2000;
inline constexpr int kLastYear = 2099;

// A device's whole configuration as a profile file holds it. Every setting is optional: a file
// may hold only some, and a device read leaves out what it could not read.
struct DeviceProfile
{
    static constexpr int kVersion = 1;
    static constexpr int kParameters = 3;

    std::optional<int> serial; // identity: factory number and year
    std::optional<int> year;
    std::optional<int> address;
    std::array<std::optional<ParameterSetting>, kParameters> parameters;
    std::optional<int> brightness;
    std::array<std::optional<int>, 2> setpoints;
    std::optional<QString> info;
    // Bit/s of the device's two interfaces; never read, written only when the operator sets them.
    std::array<std::optional<int>, 2> speeds;
    // A partial read: the keys of the settings the device did not give. Marks the file as
    // incomplete; nothing is written or compared by it.
    QStringList unread;

    bool hasIdentity() const { return serial && year; }
    // Whether there is anything to write or compare.
    bool holdsSettings() const;
    bool operator==(const DeviceProfile &) const = default;
};

// The profile file: JSON, UTF-8, with the format's name and version.
QByteArray profileToJson(const DeviceProfile &profile);

struct ProfileParse
{
    std::optional<DeviceProfile> profile;
    QString error; // names the key and why, when there is no profile
};
ProfileParse profileFromJson(const QByteArray &json);

// Over Modbus the address is a slave number: the key's fault when the profile's lies outside the
// unicast range (it would reach every unit, or none); empty when it does not.
QString modbusAddressFault(const DeviceProfile &profile);

// What a write or a comparison takes from a profile: the identity and the network address only
// when asked for, so that a configuration copied to the next unit keeps that unit's own.
struct ProfileScope
{
    bool identity = false;
    bool address = false;
};
DeviceProfile scoped(const DeviceProfile &profile, ProfileScope scope);

// How a setting of the device stands against the profile.
enum class RowState {
    Equal,
    Differs,
    Refused,     // the device refused it; the row says why
    Written,     // cannot be read back, but was written
    Unreadable,  // cannot be read back, and nothing was written
    NotWritten,  // its write never went out
    Unconfirmed, // its write went out, but the device has not shown that it took it
};

// One line of the comparison table.
struct ProfileRow
{
    QString key;
    QString profileValue;
    QString deviceValue;
    RowState state = RowState::Equal;
    QString refusal; // the device's reason, for a refused setting

    bool differs() const
    {
        return state != RowState::Equal && state != RowState::Written &&
               state != RowState::Unreadable;
    }
    // As the table prints it: "OK", "differs", "refused: <why>", "written", "unreadable",
    // "not written", "unconfirmed".
    QString stateText() const;
};

// A refusal of the device, by the key of the setting it concerns ("parameters.2", "identity").
using Refusals = QHash<QString, QString>;

// A row for every setting `wanted` holds; `written`: after a write.
QList<ProfileRow> compareProfiles(const DeviceProfile &wanted, const DeviceProfile &device,
                                  const Refusals &refusals = {}, bool written = false);
QString formatTable(const QList<ProfileRow> &rows);

// The shortest decimal text that reads back as the same single-precision number.
QString floatText(float value);
