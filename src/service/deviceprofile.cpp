/*
 * Reads and writes the device profile file as JSON, and compares a wanted profile with one read
 * from a device. profileFromJson parses the whole document, then walks it with ObjectReader, whose
 * nested readers all share one error string: every key is still checked after a fault, but only
 * the first fault is kept, with its dotted key path. profileToJson writes only the settings a
 * profile holds. compareProfiles turns each setting of the wanted profile into a ProfileRow, and
 * formatTable lays those rows out as aligned text columns.
 */
#include "deviceprofile.h"

#include "cp1251.h"
#include "frames.h"
#include "linespeeds.h"
#include "modbus.h"
#include "plaintext.h"
#include "requestpayload.h"
#include "units.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Why a profile is refused, in the operator's language.
struct Texts
{
    // Gives the helpers below tr() under the DeviceProfile context without their being a QObject.
    Q_DECLARE_TR_FUNCTIONS(DeviceProfile)
};

// The value the "format" key must hold exactly; profileFromJson refuses any other text.
const QString kFormatName = QStringLiteral("pultimo-485 device profile");

// Upper bounds for brightness and for a parameter's point code; both ranges start at 0.
constexpr int kHighestBrightness = 2;
constexpr int kHighestPoint = 3;

// One-based key, as used in refusals and table rows: index 0 gives "parameters.1".
QString parameterKey(int index)
{
    return QStringLiteral("parameters.%1").arg(index + 1);
}

QString setpointKey(int index)
{
    return QStringLiteral("setpoint%1").arg(index + 1);
}

// Index 0 gives "interface1", the key inside the "speeds" object.
QString speedKey(int index)
{
    return QStringLiteral("interface%1").arg(index + 1);
}

// Qt's parser speaks English; the operator reads why in the language of the other texts.
QString jsonFault(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return Texts::tr("объект не закрыт фигурной скобкой");
    case QJsonParseError::MissingNameSeparator:
        return Texts::tr("после имени ключа нет двоеточия");
    case QJsonParseError::UnterminatedArray:
        return Texts::tr("массив не закрыт квадратной скобкой");
    case QJsonParseError::MissingValueSeparator:
        return Texts::tr("между значениями нет запятой");
    case QJsonParseError::IllegalValue:
        return Texts::tr("недопустимое значение");
    case QJsonParseError::TerminationByNumber:
        return Texts::tr("данные оборвались на числе");
    case QJsonParseError::IllegalNumber:
        return Texts::tr("недопустимое число");
    case QJsonParseError::IllegalEscapeSequence:
        return Texts::tr("недопустимая escape-последовательность");
    case QJsonParseError::IllegalUTF8String:
        return Texts::tr("недопустимая последовательность UTF-8");
    case QJsonParseError::UnterminatedString:
        return Texts::tr("строка не закрыта кавычкой");
    case QJsonParseError::DeepNesting:
        return Texts::tr("слишком глубокая вложенность");
    case QJsonParseError::DocumentTooLarge:
        return Texts::tr("слишком большой документ");
    case QJsonParseError::GarbageAtEnd:
        return Texts::tr("лишние символы после конца данных");
    // Valid JSON that is not an object (an array, for one) also reaches jsonFault; it and
    // MissingObject fall through to the generic text.
    case QJsonParseError::MissingObject:
    case QJsonParseError::NoError:
        break;
    }
    return Texts::tr("ожидается объект JSON");
}

QString keyFault(const QString &path, const QString &why)
{
    return Texts::tr("Ключ «%1»: %2").arg(path, why);
}

QString rangeFault(int low, int high)
{
    return Texts::tr("ожидается целое число от %1 до %2").arg(low).arg(high);
}

// Reads one JSON object, key by key; the first fault found is kept, naming the key's full path.
class ObjectReader
{
public:
    // The error is held by reference, so every reader made from this one writes to the caller's
    // string, which must outlive all of them.
    ObjectReader(const QJsonObject &object, QString path, QString &error)
        : m_object(object)
        , m_path(std::move(path))
        , m_error(error)
    {}

    bool has(const QString &key) const { return m_object.contains(key); }

    // An absent key gives nothing and records no fault; a present key that is not a whole number
    // within [low, high] records a fault and also gives nothing.
    std::optional<int> integer(const QString &key, int low, int high)
    {
        if (!has(key))
            return std::nullopt;
        // NaN as the default makes a non-number fail the floor test, and isDouble also refuses a
        // string such as "5". Example, range 0–3: 2.5 fails as not whole, while 3.0 gives 3.
        const double value = m_object.value(key).toDouble(std::nan(""));
        if (!m_object.value(key).isDouble() || value != std::floor(value) || value < low ||
            value > high) {
            fail(key, rangeFault(low, high));
            return std::nullopt;
        }
        return int(value);
    }

    std::optional<QJsonObject> object(const QString &key)
    {
        if (!has(key))
            return std::nullopt;
        if (!m_object.value(key).isObject()) {
            fail(key, Texts::tr("ожидается объект"));
            return std::nullopt;
        }
        return m_object.value(key).toObject();
    }

    // Dotted path for fault texts: at the root it is the key alone, and under "parameters" then
    // "2" a key becomes "parameters.2.scale".
    QString path(const QString &key) const { return m_path.isEmpty() ? key : m_path + u'.' + key; }

    // Keeps only the first fault, so later checks can call it freely without hiding the earliest
    // cause.
    void fail(const QString &key, const QString &why)
    {
        if (m_error.isEmpty())
            m_error = keyFault(path(key), why);
    }

    // Every key must be one the format knows: a misspelt key would otherwise be silently ignored.
    void allowOnly(const QStringList &known)
    {
        // keys() comes in sorted order, so when there are several unknown keys the first one
        // alphabetically is named.
        for (const QString &key : m_object.keys()) {
            if (!known.contains(key))
                fail(key, Texts::tr("неизвестный ключ"));
        }
    }

    const QJsonObject &json() const { return m_object; }
    // A reader of the object under `key`, reporting to the same error; nothing when absent.
    std::optional<ObjectReader> child(const QString &key)
    {
        const std::optional<QJsonObject> inner = object(key);
        if (!inner)
            return std::nullopt;
        // The child copies the inner object but shares m_error, so its faults reach whoever made
        // the outermost reader.
        return ObjectReader(*inner, path(key), m_error);
    }

private:
    QJsonObject m_object;
    QString m_path;
    QString &m_error;
};

std::optional<ParameterSetting> readParameter(ObjectReader &reader)
{
    reader.allowOnly({QStringLiteral("scale"), QStringLiteral("unit"), QStringLiteral("point")});
    // scale and unit are read straight from the object, so each is checked even after another key
    // has failed. A missing one is undefined, which is neither a double nor a string, and so is
    // reported as the wrong kind.
    const QJsonValue scale = reader.json().value(QStringLiteral("scale"));
    const QJsonValue unit = reader.json().value(QStringLiteral("unit"));
    // Up to half a step above the largest single-precision number a value still rounds to it, and
    // that is where its shortest text (3.40282347e+38) lies.
    constexpr double kRoundsToFloat = 0x1.ffffffp+127;
    // The negated less-than also refuses NaN and infinities. Example: 3.4028235e38 passes, 1e39
    // fails.
    if (!scale.isDouble() || !(std::abs(scale.toDouble()) < kRoundsToFloat))
        reader.fail(QStringLiteral("scale"), Texts::tr("ожидается число"));
    // indexOf gives -1 for an unknown name, so unit codes are one-based and 0 marks a miss. The
    // isString test refuses a value that is not a string, whatever its text.
    const int unitCode = int(unitNames().indexOf(unit.toString())) + 1;
    if (!unit.isString() || unitCode == 0)
        reader.fail(
            QStringLiteral("unit"),
            Texts::tr("ожидается одна из единиц: %1").arg(unitNames().join(QStringLiteral(", "))));
    // integer() says nothing about an absent key, so a missing point is reported here.
    if (!reader.has(QStringLiteral("point")))
        reader.fail(QStringLiteral("point"), Texts::tr("ключ отсутствует"));
    const std::optional<int> point = reader.integer(QStringLiteral("point"), 0, kHighestPoint);
    // Even when a setting is returned, a fault already recorded still makes profileFromJson give
    // no profile.
    if (!point || unitCode == 0 || !scale.isDouble())
        return std::nullopt;
    return ParameterSetting{float(scale.toDouble()), unitCode, *point};
}

void readIdentity(ObjectReader &reader, DeviceProfile &profile)
{
    reader.allowOnly({QStringLiteral("serial"), QStringLiteral("year")});
    // Both values are read before the absence checks, so a bad serial is named ahead of a missing
    // year; inside "identity" both keys are required.
    profile.serial = reader.integer(QStringLiteral("serial"), 0, kHighestSerial);
    profile.year = reader.integer(QStringLiteral("year"), kFirstYear, kLastYear);
    if (!reader.has(QStringLiteral("serial")))
        reader.fail(QStringLiteral("serial"), Texts::tr("ключ отсутствует"));
    if (!reader.has(QStringLiteral("year")))
        reader.fail(QStringLiteral("year"), Texts::tr("ключ отсутствует"));
}

void readInfo(ObjectReader &reader, DeviceProfile &profile)
{
    const QString key = QStringLiteral("info");
    if (!reader.has(key))
        return;
    const QJsonValue value = reader.json().value(key);
    const QString text = value.toString();
    // Control characters are refused first, with their own text.
    if (PlainText::holdsControlCharacter(text)) {
        reader.fail(key, PlainText::controlCharacterFault());
        return;
    }
    // A text is kept only if encoding it to CP1251 and decoding it back gives the same text, so
    // characters outside that code page are refused. The length limit counts QString units.
    const QByteArray encoded = encodeCp1251(text);
    if (!value.isString() || text.size() > kInfoTextLength ||
        decodeCp1251(reinterpret_cast<const uint8_t *>(encoded.constData()), int(encoded.size())) !=
            text) {
        reader.fail(key, Texts::tr("ожидается текст не длиннее %1 знаков кириллицы или "
                                   "латиницы")
                             .arg(kInfoTextLength));
        return;
    }
    // The device fills the text up with blanks; they carry nothing.
    QString kept = text;
    // Example: "Pump 1   " is stored as "Pump 1".
    while (kept.endsWith(u' '))
        kept.chop(1);
    profile.info = kept;
}

QString speedList()
{
    QStringList speeds;
    for (const int speed : kLineSpeeds)
        speeds << QString::number(speed);
    return speeds.join(QStringLiteral(", "));
}

void readSpeeds(ObjectReader &reader, DeviceProfile &profile)
{
    reader.allowOnly({speedKey(0), speedKey(1)});
    for (int i = 0; i < 2; ++i) {
        // The range check only bounds the value by the fastest speed, and the list check then
        // refuses any value in range that kLineSpeeds does not hold. When the range check fails,
        // speed is empty and the else branch stores nothing.
        const std::optional<int> speed = reader.integer(speedKey(i), 0, kLineSpeeds.back());
        if (speed && std::find(kLineSpeeds.begin(), kLineSpeeds.end(), *speed) == kLineSpeeds.end())
            reader.fail(speedKey(i), Texts::tr("ожидается одна из скоростей: %1").arg(speedList()));
        else
            profile.speeds[i] = speed;
    }
}

void readUnread(ObjectReader &reader, DeviceProfile &profile)
{
    const QString key = QStringLiteral("unread");
    const QJsonValue value = reader.json().value(key);
    // toArray gives an empty array for a value that is not an array, so all_of is then true and
    // the isArray test does the refusing; an absent key adds no entries.
    const QJsonArray keys = value.toArray();
    const bool texts = std::all_of(keys.begin(), keys.end(), [](const QJsonValue &k) {
        return k.isString() && !PlainText::holdsControlCharacter(k.toString());
    });
    if (reader.has(key) && (!value.isArray() || !texts)) {
        reader.fail(key, Texts::tr("ожидается список ключей"));
        return;
    }
    for (const QJsonValue &k : keys)
        profile.unread << k.toString();
}

} // namespace

bool DeviceProfile::holdsSettings() const
{
    // Compares against a default profile with unread cleared, so a profile that only lists unread
    // keys counts as empty.
    DeviceProfile settings = *this;
    settings.unread.clear();
    return settings != DeviceProfile{};
}

QString floatText(float value)
{
    // Tries 6, 7 and 8 significant digits and stops at the first text that reads back as the same
    // float; 9 digits always round-trip single precision. Example: 0.1f gives "0.1" at 6 digits.
    for (int digits = 6; digits < 9; ++digits) {
        const QString text = QLocale::c().toString(double(value), 'g', digits);
        if (QLocale::c().toFloat(text) == value)
            return text;
    }
    return QLocale::c().toString(double(value), 'g', 9);
}

QByteArray profileToJson(const DeviceProfile &profile)
{
    QJsonObject root;
    // Format and version are always written, since profileFromJson requires both.
    root.insert(QStringLiteral("format"), kFormatName);
    root.insert(QStringLiteral("version"), DeviceProfile::kVersion);
    // Identity is written only whole: a profile with a serial but no year leaves out both, and
    // readIdentity in turn demands both.
    if (profile.hasIdentity()) {
        root.insert(QStringLiteral("identity"),
                    QJsonObject{{QStringLiteral("serial"), *profile.serial},
                                {QStringLiteral("year"), *profile.year}});
    }
    if (profile.address)
        root.insert(QStringLiteral("address"), *profile.address);
    QJsonObject parameters;
    for (int i = 0; i < DeviceProfile::kParameters; ++i) {
        if (const auto &p = profile.parameters[i]) {
            // Written as the shortest decimal of the single-precision value the device holds.
            parameters.insert(QString::number(i + 1),
                              QJsonObject{{QStringLiteral("scale"), floatText(p->scale).toDouble()},
                                          {QStringLiteral("unit"), unitName(p->unitCode)},
                                          {QStringLiteral("point"), p->decimalCode}});
        }
    }
    if (!parameters.isEmpty())
        root.insert(QStringLiteral("parameters"), parameters);
    if (profile.brightness)
        root.insert(QStringLiteral("brightness"), *profile.brightness);
    for (int i = 0; i < 2; ++i) {
        if (profile.setpoints[i])
            root.insert(setpointKey(i), *profile.setpoints[i]);
    }
    if (profile.info)
        root.insert(QStringLiteral("info"), *profile.info);
    QJsonObject speeds;
    for (int i = 0; i < 2; ++i) {
        if (profile.speeds[i])
            speeds.insert(speedKey(i), *profile.speeds[i]);
    }
    if (!speeds.isEmpty())
        root.insert(QStringLiteral("speeds"), speeds);
    if (!profile.unread.isEmpty())
        root.insert(QStringLiteral("unread"), QJsonArray::fromStringList(profile.unread));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ProfileParse profileFromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A syntax error and valid JSON that is not an object both end here, with the parser's offset
    // and its reason.
    if (!document.isObject()) {
        return {std::nullopt, Texts::tr("Файл профиля не читается (позиция %1): %2")
                                  .arg(parseError.offset)
                                  .arg(jsonFault(parseError.error))};
    }
    QString error;
    DeviceProfile profile;
    ObjectReader root(document.object(), {}, error);
    // Each child reader checks its own keys; the root lists only the top-level ones.
    root.allowOnly({QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("identity"),
                    QStringLiteral("address"), QStringLiteral("parameters"),
                    QStringLiteral("brightness"), setpointKey(0), setpointKey(1),
                    QStringLiteral("info"), QStringLiteral("speeds"), QStringLiteral("unread")});
    if (root.json().value(QStringLiteral("format")).toString() != kFormatName)
        root.fail(QStringLiteral("format"), Texts::tr("ожидается «%1»").arg(kFormatName));
    if (!root.has(QStringLiteral("version")))
        root.fail(QStringLiteral("version"), Texts::tr("ключ отсутствует"));
    // Both bounds are kVersion, so only that one number passes; the value itself is not kept.
    root.integer(QStringLiteral("version"), DeviceProfile::kVersion, DeviceProfile::kVersion);
    if (auto identity = root.child(QStringLiteral("identity")))
        readIdentity(*identity, profile);
    profile.address =
        root.integer(QStringLiteral("address"), kFirstDeviceAddress, kLastDeviceAddress);
    if (auto parameters = root.child(QStringLiteral("parameters"))) {
        parameters->allowOnly({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        for (int i = 0; i < DeviceProfile::kParameters; ++i) {
            if (auto parameter = parameters->child(QString::number(i + 1)))
                profile.parameters[i] = readParameter(*parameter);
        }
    }
    profile.brightness = root.integer(QStringLiteral("brightness"), 0, kHighestBrightness);
    for (int i = 0; i < 2; ++i)
        profile.setpoints[i] = root.integer(setpointKey(i), -RequestPayload::kSetpointLimit,
                                            RequestPayload::kSetpointLimit);
    readInfo(root, profile);
    if (auto speeds = root.child(QStringLiteral("speeds")))
        readSpeeds(*speeds, profile);
    readUnread(root, profile);
    // Every key has been checked by now; the first fault in reading order is reported and the
    // partly filled profile is dropped.
    if (!error.isEmpty())
        return {std::nullopt, error};
    return {profile, {}};
}

QString modbusAddressFault(const DeviceProfile &profile)
{
    // An absent address is no fault.
    if (!profile.address ||
        (*profile.address >= kFirstModbusSlave && *profile.address <= kLastModbusSlave))
        return {};
    return keyFault(QStringLiteral("address"), rangeFault(kFirstModbusSlave, kLastModbusSlave));
}

DeviceProfile scoped(const DeviceProfile &profile, ProfileScope scope)
{
    DeviceProfile result = profile;
    // Identity goes as a whole: serial and year are cleared together.
    if (!scope.identity) {
        result.serial.reset();
        result.year.reset();
    }
    if (!scope.address)
        result.address.reset();
    return result;
}

namespace {

const QString kAbsent = QStringLiteral("-");

template <typename T, typename Format>
void addRow(QList<ProfileRow> &rows, const Refusals &refusals, const QString &key,
            const QString &refusalKey, const std::optional<T> &wanted,
            const std::optional<T> &device, Format format)
{
    // A setting the wanted profile lacks gets no row, whatever the device holds.
    if (!wanted)
        return;
    // A setting the device did not give prints as "-" and, unless refused, Differs, since an empty
    // optional never equals a value.
    ProfileRow row{key, format(*wanted), device ? format(*device) : kAbsent, RowState::Equal, {}};
    // A refusal outranks the comparison. Refusals are keyed by group, so one refusal of
    // "parameters.2" marks its scale, unit and point rows alike, and "identity" marks both serial
    // and year.
    if (refusals.contains(refusalKey)) {
        row.state = RowState::Refused;
        row.refusal = refusals.value(refusalKey);
    } else {
        row.state = device == wanted ? RowState::Equal : RowState::Differs;
    }
    rows << row;
}

QString number(int value)
{
    return QString::number(value);
}

template <typename T>
std::optional<T> field(const std::optional<ParameterSetting> &p, T ParameterSetting::*member)
{
    // Takes one member out of an optional setting through a pointer to member, so an absent
    // setting gives an absent field.
    return p ? std::optional<T>((*p).*member) : std::nullopt;
}

} // namespace

QList<ProfileRow> compareProfiles(const DeviceProfile &wanted, const DeviceProfile &device,
                                  const Refusals &refusals, bool written)
{
    QList<ProfileRow> rows;
    const QString identity = QStringLiteral("identity");
    // Rows come in a fixed order: identity, address, parameters 1 to 3, brightness, setpoints,
    // info, speeds.
    addRow(rows, refusals, QStringLiteral("identity.serial"), identity, wanted.serial,
           device.serial, number);
    addRow(rows, refusals, QStringLiteral("identity.year"), identity, wanted.year, device.year,
           number);
    addRow(rows, refusals, QStringLiteral("address"), QStringLiteral("address"), wanted.address,
           device.address, number);
    for (int i = 0; i < DeviceProfile::kParameters; ++i) {
        const QString key = parameterKey(i);
        const auto &w = wanted.parameters[i];
        const auto &d = device.parameters[i];
        // Scale rows compare the stored floats exactly; floatText only shapes the printed value.
        addRow(rows, refusals, key + QStringLiteral(".scale"), key,
               field(w, &ParameterSetting::scale), field(d, &ParameterSetting::scale), floatText);
        addRow(rows, refusals, key + QStringLiteral(".unit"), key,
               field(w, &ParameterSetting::unitCode), field(d, &ParameterSetting::unitCode),
               unitName);
        addRow(rows, refusals, key + QStringLiteral(".point"), key,
               field(w, &ParameterSetting::decimalCode), field(d, &ParameterSetting::decimalCode),
               number);
    }
    addRow(rows, refusals, QStringLiteral("brightness"), QStringLiteral("brightness"),
           wanted.brightness, device.brightness, number);
    for (int i = 0; i < 2; ++i) {
        addRow(rows, refusals, setpointKey(i), setpointKey(i), wanted.setpoints[i],
               device.setpoints[i], number);
    }
    addRow(rows, refusals, QStringLiteral("info"), QStringLiteral("info"), wanted.info, device.info,
           [](const QString &text) { return text; });
    for (int i = 0; i < 2; ++i) {
        if (!wanted.speeds[i])
            continue;
        // Speeds are never compared. Their refusals are keyed by the full "speeds.interfaceN"
        // path, unlike the grouped keys above.
        const QString key = QStringLiteral("speeds.") + speedKey(i);
        // A speed cannot be read back: the row says whether it went out.
        const RowState state = refusals.contains(key) ? RowState::Refused
                               : written              ? RowState::Written
                                                      : RowState::Unreadable;
        // value() gives an empty text when the speed was not refused.
        rows << ProfileRow{key, number(*wanted.speeds[i]), kAbsent, state, refusals.value(key)};
    }
    return rows;
}

QString ProfileRow::stateText() const
{
    switch (state) {
    case RowState::Equal:
        return QStringLiteral("OK");
    case RowState::Differs:
        return QStringLiteral("differs");
    case RowState::Refused:
        return QStringLiteral("refused: ") + refusal;
    case RowState::Written:
        return QStringLiteral("written");
    case RowState::Unreadable:
        return QStringLiteral("unreadable");
    case RowState::Unconfirmed:
        return QStringLiteral("unconfirmed");
    // NotWritten shares the closing default text, so a value outside the enumeration also prints
    // as "not written".
    case RowState::NotWritten:
        break;
    }
    return QStringLiteral("not written");
}

QString formatTable(const QList<ProfileRow> &rows)
{
    // The header row is measured together with the data, so no column is narrower than its title.
    QList<QStringList> lines = {{QStringLiteral("setting"), QStringLiteral("profile"),
                                 QStringLiteral("device"), QStringLiteral("state")}};
    for (const ProfileRow &row : rows)
        lines << QStringList{row.key, row.profileValue, row.deviceValue, row.stateText()};
    // Only the first three columns are padded, each to its widest cell plus two spaces, and the
    // state column ends the line unpadded. Example: a widest cell of 7 characters, such as
    // "address" or "setting", gives a width of 9.
    std::array<qsizetype, 3> widths{};
    for (const QStringList &line : lines) {
        for (int column = 0; column < 3; ++column)
            widths[column] = std::max(widths[column], line[column].size());
    }
    QString table;
    for (const QStringList &line : lines) {
        for (int column = 0; column < 3; ++column)
            table += line[column].leftJustified(widths[column] + 2);
        table += line[3] + u'\n';
    }
    return table;
}
