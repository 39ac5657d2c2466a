/*
 * Exercises ProfileExchange and the profile file format against simulated devices on a
 * ServiceFixture line. Reads go through readAll and writes through write and compare. Each
 * operation is started inside run, which waits for the finished signal before the test looks at
 * rows, refusals, answered or error. The JSON side is checked through profileFromJson and
 * profileToJson: a full round trip between devices of the two protocols, a list of malformed files
 * that must be refused with the offending key named, and scales at the edges of single precision.
 * Other cases cover identity and address being written only on request, a setting the device
 * refuses, and a device that stops answering.
 */
#include "cp1251.h"
#include "profileexchange.h"
#include "servicefixture.h"

#include <QTest>

#include <limits>

namespace {

// A configuration far from the simulator's defaults in every setting.
DeviceState configured()
{
    DeviceState state;
    state.address = 3;
    state.brightness = 2;
    state.setpoint1 = 55;
    state.setpoint2 = -70;
    // The info is encoded to the device's code page and padded with spaces to 64 bytes. The round
    // trip later expects the profile's info without that padding.
    state.info = encodeCp1251(QStringLiteral("Насосная №2, ввод А")).leftJustified(64, ' ');
    state.serialNumber = 4321;
    state.year = 19;
    // With a parameter count of 2, the third parameter stays unset, and the profile read back is
    // expected to hold it as empty.
    state.parameterCount = 2;
    state.parameters[0] = {0.1f, 15, 3}; // mA
    state.parameters[1] = {1500.0f, 7, 3};
    return state;
}

// Runs one operation to its end.
void run(ProfileExchange &profiles, const std::function<void()> &operation)
{
    operation();
    // Because this check sits in a void helper, a failed wait returns only from run. The calling
    // test then continues and fails on its own later checks.
    QVERIFY(ServiceFixture::waitFor(profiles, &ProfileExchange::finished));
}

// Flattens rows to key=state strings, such as brightness=OK, so a whole result can be compared as
// one list.
QStringList states(const QList<ProfileRow> &rows)
{
    QStringList all;
    for (const ProfileRow &row : rows)
        all << row.key + u'=' + row.stateText();
    return all;
}

} // namespace

class TestProfiles : public QObject
{
    Q_OBJECT

private slots:
    void copiesAConfigurationToADeviceOfTheOtherProtocol();
    void refusesAnInvalidProfile_data();
    void refusesAnInvalidProfile();
    void readsBackEveryScaleItWrites_data();
    void readsBackEveryScaleItWrites();
    void writesIdentityAndAddressOnlyWhenAsked();
    void reportsASettingTheDeviceRefuses_data();
    void reportsASettingTheDeviceRefuses();
    void stopsWhenTheDeviceFallsSilent();
};

void TestProfiles::copiesAConfigurationToADeviceOfTheOtherProtocol()
{
    // Both on one line: the source speaks the native protocol, the target Modbus.
    ServiceFixture line(
        {ServiceFixture::device("ks:3", configured()), ServiceFixture::device("mb:8")}, 9600,
        kProtocolNative, 3);
    ProfileExchange profiles(*line.session);
    run(profiles, [&] { profiles.readAll(); });
    QVERIFY2(profiles.answered(), qPrintable(profiles.error()));
    QVERIFY(profiles.refusals().isEmpty());

    // Through the file's text, as an operator would carry it.
    const ProfileParse parse = profileFromJson(profileToJson(profiles.device()));
    QVERIFY2(parse.profile, qPrintable(parse.error));
    QCOMPARE(parse.profile->parameters[2], std::nullopt);
    QCOMPARE(parse.profile->info, QStringLiteral("Насосная №2, ввод А"));

    // Switching the session's protocol and address makes the same ProfileExchange talk to the
    // Modbus target at address 8.
    line.session->engine().setProtocolMode(kProtocolModbus);
    line.session->engine().setAddress(8);
    // An empty scope leaves identity and address out. That is why the target keeps its default
    // serial number and address 8 below.
    run(profiles, [&] { profiles.write(scoped(*parse.profile, {})); });
    QVERIFY2(profiles.answered(), qPrintable(profiles.error()));
    // The write also checks what it wrote, so any row that still differs fails with its key and
    // state named.
    for (const ProfileRow &row : profiles.rows())
        QVERIFY2(!row.differs(), qPrintable(row.key + ": " + row.stateText()));

    // state(0) and state(1) follow the order in which the devices were given to the fixture.
    const DeviceState source = line.sim.state(0);
    const DeviceState target = line.sim.state(1);
    QCOMPARE(target.parameters[0].scale, source.parameters[0].scale);
    QCOMPARE(target.parameters[1].unitCode, source.parameters[1].unitCode);
    QCOMPARE(target.parameters[1].decimalCode, source.parameters[1].decimalCode);
    QCOMPARE(target.info, source.info);
    QCOMPARE(target.setpoint2, source.setpoint2);
    QCOMPARE(target.brightness, source.brightness);
    // Cloning copies neither the identity nor the address.
    QCOMPARE(target.serialNumber, DeviceState().serialNumber);
    QCOMPARE(target.address, 8);

    // A device now equal to the profile shows no difference.
    run(profiles, [&] { profiles.compare(scoped(*parse.profile, {})); });
    const QList<ProfileRow> rows = profiles.rows();
    QCOMPARE(rows.size(), 10); // two parameters of three fields, brightness, setpoints, info
    QVERIFY(std::none_of(rows.begin(), rows.end(),
                         [](const ProfileRow &row) { return row.differs(); }));
}

void TestProfiles::refusesAnInvalidProfile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");
    // Every invalid case after the first three shares this valid head, so the refusal can only
    // come from the one key added after it.
    const QByteArray head = R"("format": "pultimo-485 device profile", "version": 1)";
    const auto with = [&](const char *rest) { return "{" + head + ", " + rest + "}"; };
    // Truncated JSON has no key to blame, so its expected key is empty and only a non-empty error
    // is required.
    QTest::newRow("not json") << QByteArray("{\"format\": ") << QString();
    QTest::newRow("other format") << QByteArray(R"({"format": "x", "version": 1})") << "format";
    QTest::newRow("newer version")
        << QByteArray(R"({"format": "pultimo-485 device profile", "version": 2})") << "version";
    QTest::newRow("misspelt key") << with(R"("brightnes": 1)") << "brightnes";
    QTest::newRow("setpoint out of range") << with(R"("setpoint2": -128)") << "setpoint2";
    QTest::newRow("fractional brightness") << with(R"("brightness": 1.5)") << "brightness";
    QTest::newRow("unknown unit")
        << with(R"("parameters": {"2": {"scale": 5, "unit": "furlong", "point": 0}})")
        << "parameters.2.unit";
    QTest::newRow("point missing")
        << with(R"("parameters": {"1": {"scale": 5, "unit": "V"}})") << "parameters.1.point";
    QTest::newRow("fourth parameter")
        << with(R"("parameters": {"4": {"scale": 5, "unit": "V", "point": 0}})") << "parameters.4";
    QTest::newRow("identity without year")
        << with(R"("identity": {"serial": 12})") << "identity.year";
    QTest::newRow("info too long")
        << with(QByteArray("\"info\": \"" + QByteArray(65, 'x') + "\"").constData()) << "info";
    // Characters with no code in the device's code page are refused rather than replaced.
    QTest::newRow("info outside the code page") << with(R"("info": "温度")") << "info";
    // A value just above the largest float, which single precision cannot hold as a finite number.
    QTest::newRow("scale beyond single precision")
        << with(R"("parameters": {"1": {"scale": 3.4028236e38, "unit": "V", "point": 0}})")
        << "parameters.1.scale";
    QTest::newRow("speed not in the list")
        << with(R"("speeds": {"interface1": 14400})") << "speeds.interface1";
    // Control characters, NUL included, are refused in the info.
    QTest::newRow("NUL in the info") << with(R"("info": "a\u0000b")") << "info";
    QTest::newRow("escape in the info") << with(R"("info": "\u001b[2J")") << "info";
    // unread must be a list of key names: a bare string is refused, and so is a number inside the
    // list.
    QTest::newRow("unread not a list") << with(R"("unread": "brightness")") << "unread";
    QTest::newRow("unread with a number") << with(R"("unread": ["info", 3])") << "unread";
}

void TestProfiles::refusesAnInvalidProfile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, key);
    const ProfileParse parse = profileFromJson(json);
    QVERIFY(!parse.profile);
    QVERIFY(!parse.error.isEmpty());
    // The key is searched for inside « », the quotes the error text puts around it.
    if (!key.isEmpty())
        QVERIFY2(parse.error.contains(QStringLiteral("«%1»").arg(key)), qPrintable(parse.error));
}

void TestProfiles::readsBackEveryScaleItWrites_data()
{
    // The float extremes, plus 0.1f, which has no short exact decimal form. Each must come back
    // equal after passing through the text.
    QTest::addColumn<float>("scale");
    QTest::newRow("largest") << std::numeric_limits<float>::max();
    QTest::newRow("largest negative") << -std::numeric_limits<float>::max();
    QTest::newRow("smallest above zero") << std::numeric_limits<float>::denorm_min();
    QTest::newRow("no short decimal") << 0.1f;
}

void TestProfiles::readsBackEveryScaleItWrites()
{
    QFETCH(float, scale);
    DeviceProfile profile;
    // Only the scale varies between rows; the other two codes stay fixed.
    profile.parameters[1] = ParameterSetting{scale, 1, 2};
    const ProfileParse parse = profileFromJson(profileToJson(profile));
    QVERIFY2(parse.profile, qPrintable(parse.error));
    QCOMPARE(*parse.profile, profile);
}

void TestProfiles::writesIdentityAndAddressOnlyWhenAsked()
{
    ServiceFixture line({ServiceFixture::device("mb:4")}, 9600, kProtocolModbus, 4);
    DeviceProfile profile;
    profile.serial = 777;
    profile.year = 2023;
    profile.address = 9;
    profile.brightness = 0;
    ProfileExchange profiles(*line.session);

    run(profiles, [&] { profiles.write(scoped(profile, {})); });
    // An empty scope leaves serial, year and address out even though the profile sets them, so
    // only brightness is written.
    QCOMPARE(states(profiles.rows()), QStringList{"brightness=OK"});
    QCOMPARE(line.sim.state().serialNumber, DeviceState().serialNumber);
    QCOMPARE(line.sim.state().address, 4);

    // {true, true} asks for identity and address, and their rows come before brightness.
    run(profiles, [&] { profiles.write(scoped(profile, {true, true})); });
    QCOMPARE(states(profiles.rows()), (QStringList{"identity.serial=OK", "identity.year=OK",
                                                   "address=OK", "brightness=OK"}));
    QCOMPARE(line.sim.state().serialNumber, 777);
    // The profile's year is kept on the device as 23.
    QCOMPARE(line.sim.state().year, 23);
    QCOMPARE(line.sim.state().address, 9);
}

void TestProfiles::reportsASettingTheDeviceRefuses_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<uint8_t>("protocol");
    QTest::newRow("native") << "ks:1" << kProtocolNative;
    QTest::newRow("modbus") << "mb:1" << kProtocolModbus;
}

void TestProfiles::reportsASettingTheDeviceRefuses()
{
    QFETCH(QString, spec);
    QFETCH(uint8_t, protocol);
    ServiceFixture line({ServiceFixture::device(spec)}, 9600, protocol);
    // The simulator refuses to change its factory number, so the identity part of the write fails.
    line.sim.setFactoryNumberLocked(true);
    DeviceProfile profile;
    profile.serial = 555;
    profile.year = 2022;
    profile.setpoints[0] = 12;
    ProfileExchange profiles(*line.session);
    // {true, false} asks for identity but not for address.
    run(profiles, [&] { profiles.write(scoped(profile, {true, false})); });

    // The refusal is named; the other settings are still written and checked.
    QVERIFY(profiles.answered());
    QVERIFY(profiles.refusals().contains("identity"));
    const QStringList rowStates = states(profiles.rows());
    // Exactly one row for identity.serial is expected, with its state text starting with refused:
    // and followed by the reason.
    QVERIFY2(rowStates.filter("identity.serial=refused: ").size() == 1,
             qPrintable(rowStates.join(' ')));
    QVERIFY(rowStates.contains("setpoint1=OK"));
    QCOMPARE(line.sim.state().serialNumber, DeviceState().serialNumber);
}

void TestProfiles::stopsWhenTheDeviceFallsSilent()
{
    ServiceFixture line({ServiceFixture::device("ks:1")});
    // The simulator still counts received frames but never answers, so the first request times
    // out.
    line.sim.setSilent(true);
    DeviceProfile profile;
    profile.brightness = 1;
    profile.setpoints = {10, 20};
    ProfileExchange profiles(*line.session);
    run(profiles, [&] { profiles.write(profile); });
    QVERIFY(!profiles.answered());
    QCOMPARE(profiles.error(), QStringLiteral("Прибор не отвечает"));
    // One request went out, nothing after it.
    QCOMPARE(line.sim.receivedCount(), 1);
}

QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
