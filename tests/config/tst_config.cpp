/*
 * Checks the configuration module through its free functions: loading a setup file into an
 * AppConfig, saving one back so that only differing values change, the text-only configFromText
 * and configText pair, and also foreignConfigNotice, the config folder and the speed list. Each
 * test gets a fresh temporary folder from init, writes setup.cfg by hand, then compares either the
 * loaded values or the saved bytes. Configs are compared as describe texts, one line holding every
 * field, so a failure names the field that differs. Tests that need named pipes, file modes or a
 * size limit go through the systemfiles helpers and skip where the system lacks them.
 */
#include "appconfig.h"
#include "systemfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The values of the AppConfig defaults, as the file holds them.
const QByteArray kDefaultPort = "Port=COM1\nBaud=3\nPause=500\nprot=1\nSP=1\n";

// Every value on one line, so that a failed comparison shows which one differs.
QString describe(const AppConfig &c)
{
    // Each arg call fills the lowest remaining marker, so the calls must follow %1 to %13 in
    // order; the three-string call fills %9, %10 and %11 at once, and the language is reduced to
    // whether it is English.
    return QStringLiteral("left=%1 top=%2 port=%3 baud=%4 pause=%5 prot=%6 sp=%7 update=%8 "
                          "host=%9 web=%10 key=%11 english=%12 timeout=%13")
        .arg(c.left)
        .arg(c.top)
        .arg(c.portName)
        .arg(c.baudIndex)
        .arg(c.pollPause)
        .arg(c.protocolMode)
        .arg(c.spFlag)
        .arg(c.checkUpdatesAtStart)
        .arg(c.update.vendorHost, c.update.vendorWebHost, c.update.publicKeyHex)
        .arg(c.language == Language::English)
        .arg(c.replyTimeoutMs);
}

// Every value off its default.
AppConfig everyValueChanged()
{
    // Leaves the update settings, language and reply time-out at their defaults;
    // loadReadsEachValue adds otherUpdateSettings' update part for its all-keys row.
    AppConfig config;
    config.left = -1280;
    config.top = 33;
    config.portName = QStringLiteral("/dev/ttyUSB0");
    config.baudIndex = 7;
    config.pollPause = 250;
    config.protocolMode = 0;
    config.spFlag = false;
    config.checkUpdatesAtStart = false;
    return config;
}

// Host names outside ASCII show whether text of that kind survives a load; the key is the same 64
// 'a' characters the tests write as bytes.
AppConfig otherUpdateSettings()
{
    AppConfig config;
    config.update.vendorHost = QStringLiteral("пример.рф");
    config.update.vendorWebHost = QStringLiteral("https://пример.рф:8443");
    config.update.publicKeyHex = QString(64, u'a');
    return config;
}

// Permissions for owner, group and others alike.
constexpr QFile::Permissions kReadable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kWritable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
// On a folder the execute bits let a user enter it; without them nothing inside can be reached by
// path.
constexpr QFile::Permissions kEnterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

} // namespace

// A slot with a _data partner runs once per row that partner adds, and QFETCH and QTEST pick that
// row's columns by name.
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, once for each data row, so each row starts
    // with a new, empty folder.
    void init();

    void saveFromScratchWritesSectionsAndKeysInOrder();
    void savedValuesLoadBack();
    void saveChangesOnlyTheValuesThatDiffer_data();
    void saveChangesOnlyTheValuesThatDiffer();
    void changedTextIsWrittenInTheFilesEncoding_data();
    void changedTextIsWrittenInTheFilesEncoding();
    void updateSettingsAreNeverPinned_data();
    void updateSettingsAreNeverPinned();
    void replyTimeoutIsWrittenOnceSetOrThere_data();
    void replyTimeoutIsWrittenOnceSetOrThere();
    void saveNeverChangesWhatTheFileMeans_data();
    void saveNeverChangesWhatTheFileMeans();
    void loadReadsEachValue_data();
    void loadReadsEachValue();
    void loadOfMissingFileGivesDefaults();
    void foreignFileIsNeitherReadNorWritten_data();
    void foreignFileIsNeitherReadNorWritten();
    void writableFileInReadOnlyFolderIsSavedInPlace();
    void failedSaveIsToldInRussianAndKeepsTheOldFile_data();
    void failedSaveIsToldInRussianAndKeepsTheOldFile();
    void configFolderIsPultimoInDocumentsAndExists();
    void speedListRunsFrom1200To115200();

private:
    // Valid only after init has made m_dir; every test except the failed-save rows reads and
    // writes this one file name.
    QString path() const { return m_dir->filePath(QStringLiteral("setup.cfg")); }
    void writeFile(const QByteArray &text) const;
    QByteArray readFile() const;

    // Replacing it in init deletes the previous test's folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfig::init()
{
    // Tests drop root's rights: their folder lies where anyone may enter, not in the checkout,
    // whose parents may be closed to others.
    m_dir = std::make_unique<QTemporaryDir>(folderEveryoneCanEnter() +
                                            QStringLiteral("/tst_config-XXXXXX"));
    // The XXXXXX in the template becomes a unique suffix; an invalid folder means every path the
    // test builds would point nowhere.
    QVERIFY(m_dir->isValid());
}

// Opening WriteOnly replaces any earlier content. A failed QVERIFY here returns only from this
// helper, but the test is still marked failed.
void TestConfig::writeFile(const QByteArray &text) const
{
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A missing or unreadable file gives an empty array, which the byte comparisons then report as a
// difference.
QByteArray TestConfig::readFile() const
{
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only left, top and SP differ from the defaults, yet every default value is written too, so the
// expected text also fixes the default of each key and the order of sections and keys.
void TestConfig::saveFromScratchWritesSectionsAndKeysInOrder()
{
    AppConfig config;
    config.left = 120;
    config.top = -8;
    config.spFlag = false;

    // nullopt means the save succeeded; otherwise saveConfig returns an error text, as the
    // failed-save test checks.
    QCOMPARE(saveConfig(config, path()), std::nullopt);

    // UTF-8 without a byte order mark; the update settings are the build's and stay out.
    QCOMPARE(readFile(), "[form]\n"
                         "left=120\n"
                         "top=-8\n"
                         "\n"
                         "[Port]\n"
                         "Port=COM1\n"
                         "Baud=3\n"
                         "Pause=500\n"
                         "prot=1\n"
                         "SP=0\n"
                         "\n"
                         "[Update]\n"
                         "Update=1\n");
}

void TestConfig::savedValuesLoadBack()
{
    const AppConfig config = everyValueChanged();

    QCOMPARE(saveConfig(config, path()), std::nullopt);

    // A key written under one name and read under another would show here as the one differing
    // field.
    QCOMPARE(describe(loadConfig(path())), describe(config));
}

// The file as it was, the file after a save that changed the speed index to 6. Lines that are not
// ours keep their bytes, our lines whose value reads back the same keep theirs too.
void TestConfig::saveChangesOnlyTheValuesThatDiffer_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Case-insensitive matching lets [PORT], BAUD and sp stand for our keys. BAUD=0x5 reads as 5
    // and is rewritten as 6 because it changed, while sp = 0 and prot=0x1 read back the same and
    // keep their spelling. Missing Port keys go after the last key of that section, before the
    // comment and blank line leading into the next one, and every added line ends in CRLF like the
    // file.
    QTest::newRow("names in other case, spaces, hexadecimal, UTF-8 and a BOM")
        << QByteArray("\xEF\xBB\xBF; настройки ПУЛЬТИМО\r\n"
                      "[PORT]\r\n"
                      "sp = 0\r\n"
                      "Extra=keep me\r\n"
                      "BAUD=0x5\r\n"
                      "prot=0x1\r\n"
                      "; a comment about the next section\r\n"
                      "\r\n"
                      "[Мой раздел]\r\n"
                      "ключ=значение\r\n"
                      "[Form]\r\n"
                      "Top=0\r\n")
        << QByteArray("\xEF\xBB\xBF; настройки ПУЛЬТИМО\r\n"
                      "[PORT]\r\n"
                      "sp = 0\r\n"
                      "Extra=keep me\r\n"
                      "BAUD=6\r\n"
                      "prot=0x1\r\n"
                      "Port=COM1\r\n"
                      "Pause=500\r\n"
                      "; a comment about the next section\r\n"
                      "\r\n"
                      "[Мой раздел]\r\n"
                      "ключ=значение\r\n"
                      "[Form]\r\n"
                      "Top=0\r\n"
                      "left=0\r\n"
                      "\r\n"
                      "[Update]\r\n"
                      "Update=1\r\n");
    // "; Настройки" and "Ключ=Значение" in Windows-1251, as files written on Windows hold them.
    const QByteArray comment = "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8";
    // Every key is present and Baud reads as 5, so only that line becomes Baud=6 while the
    // Windows-1251 bytes pass through untouched.
    const QByteArray unknownKey = "\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5";
    QTest::newRow("Windows-1251 lines")
        << comment + "\r\n[form]\r\nleft=0\r\ntop=0\r\n[Port]\r\n" + unknownKey +
               "\r\nPort=COM1\r\nBaud=5\r\nPause=500\r\nprot=1\r\nSP=1\r\n[Update]\r\nUpdate=1\r\n"
        << comment + "\r\n[form]\r\nleft=0\r\ntop=0\r\n[Port]\r\n" + unknownKey +
               "\r\nPort=COM1\r\nBaud=6\r\nPause=500\r\nprot=1\r\nSP=1\r\n[Update]\r\nUpdate=1\r\n";
    // The language is the operator's to set: never written, whatever it says.
    QTest::newRow("language line, English")
        << "[form]\nLang=EN\nleft=0\ntop=0\n[Port]\n" + kDefaultPort + "[Update]\nUpdate=1\n"
        << "[form]\nLang=EN\nleft=0\ntop=0\n[Port]\n" +
               QByteArray(kDefaultPort).replace("Baud=3", "Baud=6") + "[Update]\nUpdate=1\n";
    // The unknown Lang line stays as it is; the missing [form] keys follow it, and each added
    // section gets a blank line before its header.
    QTest::newRow("language line not understood")
        << QByteArray("[form]\nLang=de\n")
        << "[form]\nLang=de\nleft=0\ntop=0\n\n[Port]\n" +
               QByteArray(kDefaultPort).replace("Baud=3", "Baud=6") + "\n[Update]\nUpdate=1\n";
    // Each existing line keeps its own end, so Baud=6 keeps its LF, while every line added in this
    // row ends in CRLF.
    QTest::newRow("mixed line ends, the first kind for new lines")
        << QByteArray("[form]\nleft=0\r\ntop=0\n[Port]\r\nBaud=5\n")
        << QByteArray("[form]\nleft=0\r\ntop=0\n[Port]\r\nBaud=6\nPort=COM1\r\nPause=500\r\n"
                      "prot=1\r\nSP=1\r\n\r\n[Update]\r\nUpdate=1\r\n");
    // The file keeps ending without a line end; every key already exists, so only Baud changes and
    // nothing is appended.
    QTest::newRow("unterminated last line")
        << "[form]\nleft=0\ntop=0\n[Port]\n" + kDefaultPort + "[Update]\nUpdate=1"
        << "[form]\nleft=0\ntop=0\n[Port]\n" +
               QByteArray(kDefaultPort).replace("Baud=3", "Baud=6") + "[Update]\nUpdate=1";
    // The final CR stays with the comment line; the saved text adds a line end behind it before
    // the blank line and the new [Update] section.
    QTest::newRow("carriage return ending an unterminated last line")
        << "[form]\nleft=0\ntop=0\n[Port]\n" + kDefaultPort + "; y\r"
        << "[form]\nleft=0\ntop=0\n[Port]\n" +
               QByteArray(kDefaultPort).replace("Baud=3", "Baud=6") +
               "; y\r\r\n\n[Update]\nUpdate=1\n";
    // The header shares its line with the comment: the file has no section of ours.
    QTest::newRow("lone carriage returns are no line ends")
        << QByteArray("; old\rmac\r[Port]\nBaud=1\n")
        << QByteArray("; old\rmac\r[Port]\nBaud=1\n\n[form]\nleft=0\ntop=0\n\n[Port]\nPort=COM1\n"
                      "Baud=6\nPause=500\nprot=1\nSP=1\n\n[Update]\nUpdate=1\n");
}

// Loading first makes every other value equal to what the file says, so the speed index set to 6
// is the only difference; the whole saved file is then compared byte for byte with the row's after
// column.
void TestConfig::saveChangesOnlyTheValuesThatDiffer()
{
    QFETCH(QByteArray, before);
    writeFile(before);
    AppConfig config = loadConfig(path());
    config.baudIndex = 6;

    QCOMPARE(saveConfig(config, path()), std::nullopt);

    QTEST(readFile(), "after");
}

// portLine is the exact line the saved file must hold, in the encoding of the file it replaced.
void TestConfig::changedTextIsWrittenInTheFilesEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QByteArray>("portLine");

    const QByteArray cp1251Comment = "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8\n";
    QTest::newRow("UTF-8 file") << QByteArray("; Настройки\n[Port]\nPort=COM1\n") << "Порт-1"
                                << QByteArray("Port=Порт-1");
    // With no file at all the new value is written as UTF-8.
    QTest::newRow("new file") << QByteArray() << "Порт-1" << QByteArray("Port=Порт-1");
    // A Windows-1251 file gets the new value in Windows-1251 bytes, not in UTF-8.
    QTest::newRow("Windows-1251 file") << cp1251Comment + "[Port]\nPort=COM1\n"
                                       << "Порт-1" << QByteArray("Port=\xCF\xEE\xF0\xF2-1");
    // "РЎ" in Windows-1251 is D0 A1, which is "С" in UTF-8.
    QTest::newRow("Windows-1251 bytes that would read as UTF-8")
        << cp1251Comment + "[Port]\nPort=COM1\n"
        << "РЎ" << QByteArray("Port=РЎ");
}

void TestConfig::changedTextIsWrittenInTheFilesEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, portName);
    QFETCH(QByteArray, portLine);
    // The new-file row writes nothing, so loadConfig sees a missing file and the save creates it.
    if (!before.isEmpty())
        writeFile(before);
    AppConfig config = loadConfig(path());
    config.portName = portName;

    QCOMPARE(saveConfig(config, path()), std::nullopt);

    const QByteArray saved = readFile();
    // Splitting on LF finds the line as a whole, not inside a longer value; the saved text is
    // printed if it is missing.
    QVERIFY2(saved.split('\n').contains(portLine), saved.constData());
    // Reading back proves the load judges the file's encoding the same way the save wrote it.
    QCOMPARE(loadConfig(path()).portName, portName);
}

// Loading a file and saving it unchanged must not add the update keys with the build's values;
// where the file has them, they stay as written.
void TestConfig::updateSettingsAreNeverPinned_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("expected");

    QTest::newRow("without them the build's values hold")
        << QByteArray("[Update]\nUpdate=1\n") << describe(AppConfig());
    QTest::newRow("the file's own values stay")
        << QByteArray("[Update]\nUpdate=1\nVendorHost=пример.рф\n"
                      "VendorWebHost=https://пример.рф:8443\nPublicKey=" +
                      QByteArray(64, 'a') + "\n")
        << describe(otherUpdateSettings());
    // An empty value and one of only a space both load as the build's defaults, yet their lines
    // stay in the file.
    QTest::newRow("empty ones too, as the build's values")
        << QByteArray("[Update]\nUpdate=1\nVendorHost=\nPublicKey= \n") << describe(AppConfig());
}

void TestConfig::updateSettingsAreNeverPinned()
{
    QFETCH(QByteArray, before);
    writeFile(before);

    QCOMPARE(saveConfig(loadConfig(path()), path()), std::nullopt);

    const QByteArray saved = readFile();
    // startsWith allows the save to append only behind the original bytes; the key counts then
    // rule out an update key added anywhere.
    QVERIFY2(saved.startsWith(before), saved.constData());
    for (const char *key : {"VendorHost", "VendorWebHost", "PublicKey"})
        QCOMPARE(saved.count(key), before.count(key));
    QTEST(describe(loadConfig(path())), "expected");
}

// Files where reading and writing could disagree: whatever a file means, a save keeps it.
// A file of the usual kind stays without the line while the time-out is the usual one.
void TestConfig::replyTimeoutIsWrittenOnceSetOrThere_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QByteArray>("after");
    const QByteArray head = "[form]\nleft=0\ntop=0\n[Port]\n";
    const QByteArray tail = "[Update]\nUpdate=1\n";
    // With the usual time-out of 370 and no Timeout line, the file stays byte for byte.
    QTest::newRow("usual, not there")
        << head + kDefaultPort + tail << 370 << head + kDefaultPort + tail;
    // The new Timeout line goes after the last key of [Port], before [Update].
    QTest::newRow("set, not there")
        << head + kDefaultPort + tail << 1500 << head + kDefaultPort + "Timeout=1500\n" + tail;
    // Once the line is there it is kept, rewritten with the usual value rather than removed.
    QTest::newRow("back to the usual, there")
        << head + kDefaultPort + "Timeout=1500\n" + tail << 370
        << head + kDefaultPort + "Timeout=370\n" + tail;
}

// Works on text alone: configFromText reads the bytes and configText writes the config over them,
// so no file is touched.
void TestConfig::replyTimeoutIsWrittenOnceSetOrThere()
{
    QFETCH(QByteArray, before);
    QFETCH(int, timeout);
    AppConfig config = configFromText(before);
    config.replyTimeoutMs = timeout;
    QTEST(configText(config, before), "after");
}

// Odd files paired with the speed index their load must give; the test then checks that saving
// keeps that meaning.
void TestConfig::saveNeverChangesWhatTheFileMeans_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("baudIndex");

    const QByteArray bom = "\xEF\xBB\xBF";
    // Only one byte order mark is dropped: the line holding the other two and [Port] is no header,
    // so Baud=1 lies outside any section and the later [Port] gives 6.
    QTest::newRow("three byte order marks") << bom + bom + bom + "[Port]\nBaud=1\n[Port]\nBaud=6\n"
                                            << 6;
    // 3 is the default speed index, as Baud=3 in kDefaultPort shows.
    QTest::newRow("only a byte order mark") << bom << 3;
    QTest::newRow("a byte order mark and a line end") << bom + "\r\n" << 3;
    // The Baud value holds no digits, so the speed index stays at its default 3.
    QTest::newRow("value in UTF-8 beside Windows-1251 lines")
        << QByteArray("; \xCD\xE0\n[Port]\nPort=\xD0\x90\nBaud=\xFF\n") << 3;
    QTest::newRow("key that folds to SP only in Unicode")
        << QByteArray("[Port]\n\xC5\xBFP=0\n") << 3;
    // A space and a comment after the bracket still leave [Port] a header, since its Baud=2 is
    // read.
    QTest::newRow("section header with text behind it")
        << QByteArray("[Port] ; line\nBaud=2\n[form]x\nleft=3\n") << 2;
    // The first Baud of the first Port section gives 2; the later repeats in other case must
    // survive the save without changing it.
    QTest::newRow("repeated sections and keys")
        << QByteArray("[Port]\nBaud=2\nbaud=4\n[PORT]\nPause=9\n[port]\nSP=0\n") << 2;
    // Baud before any section is ignored, and Ba=ud=5 is no Baud key wherever it splits, so 3
    // stays.
    QTest::newRow("keys before any section, equals in names")
        << QByteArray("Baud=5\n[Port]\nBa=ud=5\n=\n[\n]\n") << 3;
    // Baud=8 is past index 7, the last of the eight speeds, and prot=256 is refused, so both load
    // as defaults.
    QTest::newRow("out-of-range values") << QByteArray("[Port]\nBaud=8\nprot=256\n") << 3;
}

// Three checks: the byte order mark is kept or left out as in the file, the saved text loads to
// the same values, and saving that text again changes no byte.
void TestConfig::saveNeverChangesWhatTheFileMeans()
{
    QFETCH(QByteArray, file);
    const AppConfig loaded = configFromText(file);
    QTEST(loaded.baudIndex, "baudIndex");

    const QByteArray saved = configText(loaded, file);

    QCOMPARE(saved.startsWith("\xEF\xBB\xBF"), file.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(describe(configFromText(saved)), describe(loaded));
    QCOMPARE(configText(loaded, saved), saved);
}

void TestConfig::loadReadsEachValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    // Expected values start from the defaults plus the lambda's changes, so each row names only
    // the fields it sets; an empty lambda expects every default.
    const auto row = [](const char *name, const QByteArray &file, auto change) {
        AppConfig expected;
        change(expected);
        QTest::newRow(name) << file << describe(expected);
    };
    AppConfig allKeys = everyValueChanged();
    allKeys.update = otherUpdateSettings().update;
    QTest::newRow("all keys") << QByteArray(
                                     "[form]\nleft=-1280\ntop=33\n[Port]\nPort=/dev/ttyUSB0\n"
                                     "Baud=7\nPause=250\nprot=0\nSP=0\n[Update]\nUpdate=0\n"
                                     "VendorHost=пример.рф\n"
                                     "VendorWebHost=https://пример.рф:8443\n"
                                     "PublicKey=" +
                                     QByteArray(64, 'a') + "\n")
                              << describe(allKeys);
    row("names in any case", "[PORT]\nbaud=5\n[update]\nUPDATE=0\n", [](AppConfig &c) {
        c.baudIndex = 5;
        c.checkUpdatesAtStart = false;
    });
    row("spaces around names and values", "  [ Port ]  \n  Pause  =  750  \n",
        [](AppConfig &c) { c.pollPause = 750; });
    // 0x1F4 is 500 and 0XFFFFFFFF gives -1, its 32 bits taken as signed; the prefix counts in
    // capitals too.
    row("hexadecimal", "[form]\nleft=0x1F4\ntop=0XFFFFFFFF\n[Port]\nBaud=0x7\n", [](AppConfig &c) {
        c.left = 500;
        c.top = -1;
        c.baudIndex = 7;
    });
    // The first Baud of the first Port section wins: 1, not 2 or 4.
    row("first of repeated keys and sections", "[Port]\nBaud=1\nbaud=2\n[port]\nBaud=4\n",
        [](AppConfig &c) { c.baudIndex = 1; });
    // Trailing text, 0x without digits, a decimal point and words are not integers, so each value
    // keeps its default.
    row("not integers give defaults",
        "[form]\nleft=12px\ntop=\n[Port]\nPause=0x\nprot=1.0\n"
        "SP=yes\n[Update]\nUpdate=true\n",
        [](AppConfig &) {});
    // 2 and -1 are both non-zero, so SP and Update stay true, which is also their default.
    row("booleans true when not 0", "[Port]\nSP=2\n[Update]\nUpdate=-1\n", [](AppConfig &) {});
    row("empty texts give defaults", "[Port]\nPort=\n[Update]\nVendorHost=\nPublicKey=\n",
        [](AppConfig &) {});
    // Valid indices run 0 to 7, one per entry of lineSpeedTexts.
    row("speed index out of range", "[Port]\nBaud=8\n", [](AppConfig &) {});
    row("negative speed index", "[Port]\nBaud=-1\n", [](AppConfig &) {});
    row("protocol other than 0 and 1", "[Port]\nprot=2\n", [](AppConfig &) {});
    // Only 0 and 1 are taken: 256 is refused, not cut to its low byte 0.
    row("protocol whose low byte is 0", "[Port]\nprot=256\n", [](AppConfig &) {});
    // In one file a Windows-1251 port name and a UTF-8 host both load as the right text.
    row("Windows-1251 and UTF-8 values",
        "[Port]\nPort=\xCF\xEE\xF0\xF2\n[Update]\nVendorHost=пример.рф\n", [](AppConfig &c) {
            c.portName = QStringLiteral("Порт");
            c.update.vendorHost = QStringLiteral("пример.рф");
        });
    // Keys count only in their own section: Baud before any header and Baud under [form] both
    // leave the default.
    row("key outside its section", "Baud=5\n[form]\nBaud=6\n", [](AppConfig &) {});
    row("English", "[form]\nLang=en\n", [](AppConfig &c) { c.language = Language::English; });
    row("English in capitals", "[FORM]\nlang = EN\n",
        [](AppConfig &c) { c.language = Language::English; });
    row("Russian named", "[form]\nLang=ru\n", [](AppConfig &) {});
    row("unknown language gives Russian", "[form]\nLang=de\n", [](AppConfig &) {});
    // Lang is read only in [form]; elsewhere the language stays Russian.
    row("language outside [form]", "[Port]\nLang=en\n", [](AppConfig &) {});
    row("comment is no key", "[Port]\n;Baud=5\n", [](AppConfig &) {});
    row("reply time-out", "[Port]\nTimeout=1500\n", [](AppConfig &c) { c.replyTimeoutMs = 1500; });
    // 0 and 60001 fall back to the default, while 1500 in the row above is kept.
    row("reply time-out of 0 gives the default", "[Port]\nTimeout=0\n", [](AppConfig &) {});
    row("reply time-out beyond a minute gives the default", "[Port]\nTimeout=60001\n",
        [](AppConfig &) {});
}

void TestConfig::loadReadsEachValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    writeFile(file);

    QCOMPARE(describe(loadConfig(path())), expected);
}

// A missing file is no foreign file: foreignConfigNotice gives nothing and loading gives the
// defaults.
void TestConfig::loadOfMissingFileGivesDefaults()
{
    QCOMPARE(describe(loadConfig(path())), describe(AppConfig()));
    QCOMPARE(foreignConfigNotice(path()), std::nullopt);
}

// Three things at the config path that are not a config file to work with: a named pipe, a file
// over 1 MiB and a folder.
void TestConfig::foreignFileIsNeitherReadNorWritten_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("file over 1 MiB") << "big";
    QTest::newRow("folder") << "folder";
}

void TestConfig::foreignFileIsNeitherReadNorWritten()
{
    QFETCH(QString, kind);
    // The 14 header bytes plus 1048576 semicolons put the file just past 1 MiB, with a real Baud
    // line that must not be read.
    const QByteArray big = "[Port]\nBaud=5\n" + QByteArray(1024 * 1024, ';');
    if (kind == "fifo") {
        if (!makeNamedPipe(path()))
            QSKIP("The system has no named pipes among files");
    } else if (kind == "big") {
        writeFile(big);
    } else {
        QVERIFY(QDir(m_dir->path()).mkdir("setup.cfg"));
    }
    AppConfig changed;
    // A value off its default, so a file written by the save would show it.
    changed.baudIndex = 1;

    // Opening the pipe would block here.
    QCOMPARE(describe(loadConfig(path())), describe(AppConfig()));
    // The notice is asked for before the save, so it describes the path as it was found.
    const std::optional<QString> notice = foreignConfigNotice(path());
    // The save still reports success while leaving the foreign object alone.
    QCOMPARE(saveConfig(changed, path()), std::nullopt);

    QVERIFY(notice);
    QVERIFY2(notice->contains(QDir::toNativeSeparators(path())), qPrintable(*notice));
    const QFileInfo after(path());
    // The folder stays a folder, and the pipe or big file is not replaced by one.
    QCOMPARE(after.isDir(), kind == "folder");
    if (kind == "big")
        QCOMPARE(readFile(), big);
    // No temporary or backup file is left beside the target; QDir::System makes the pipe show in
    // the list too.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"setup.cfg"});
}

// The folder forbids creating files but the file itself may be written, so a save that needed a
// new file beside it could not succeed; as an ordinary user the folder's mode binds.
void TestConfig::writableFileInReadOnlyFolderIsSavedInPlace()
{
    writeFile("; mine\n[Port]\nBaud=5\n");
    QVERIFY(QFile::setPermissions(path(), kReadable | kWritable));
    QVERIFY(QFile::setPermissions(m_dir->path(), kReadable | kEnterable));
    AppConfig config;
    config.baudIndex = 1;

    std::optional<QString> error;
    {
        const AsOrdinaryUser user;
        error = saveConfig(config, path());
    }

    QCOMPARE(error, std::nullopt);
    QCOMPARE(loadConfig(path()).baudIndex, 1);
    // The comment line shows the file was edited, not made again from scratch.
    QVERIFY(readFile().startsWith("; mine\n"));
}

// target is relative to the test folder; failure names how the file and folder are set up before
// the save.
void TestConfig::failedSaveIsToldInRussianAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failure");

    // An empty failure changes no rights: the save fails because the target's folder does not
    // exist.
    QTest::newRow("folder missing") << "missing/setup.cfg"
                                    << "";
    QTest::newRow("file unreadable") << "setup.cfg"
                                     << "unreadable";
    QTest::newRow("file and folder read-only") << "setup.cfg"
                                               << "read-only";
    QTest::newRow("folder closed to the user") << "setup.cfg"
                                               << "closed folder";
    QTest::newRow("disk full") << "setup.cfg"
                               << "disk full";
}

void TestConfig::failedSaveIsToldInRussianAndKeepsTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(QString, failure);
    // Permission rows skip where permissions do not bind, the disk-full row where no size limit
    // exists; the missing-folder row runs everywhere.
    if (failure == "disk full" ? !FileSizeLimit::exists()
                               : !failure.isEmpty() && !filePermissionsExist())
        QSKIP("The system has no such limit on files");
    const QByteArray old = "[Port]\nBaud=5\n";
    writeFile(old);
    QVERIFY(QFile::setPermissions(path(), failure == "unreadable"  ? QFile::Permissions()
                                          : failure == "read-only" ? kReadable
                                                                   : kReadable | kWritable));
    // Owner-only rights close the folder to every other user; read-only leaves it readable and
    // enterable but not writable.
    const QFile::Permissions folder = failure == "closed folder"
                                          ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      : failure == "read-only" ? kReadable | kEnterable
                                                               : kReadable | kWritable | kEnterable;
    QVERIFY(QFile::setPermissions(m_dir->path(), folder));
    const QString targetPath = m_dir->filePath(target);
    AppConfig config;
    config.baudIndex = 1;

    std::optional<QString> error;
    {
        const AsOrdinaryUser user;
        // The limit equals the old file's 14 bytes, so the new text with every default key runs
        // past it and fails as on a full disk. Leaving the block undoes the limit first, then
        // gives back root.
        const FileSizeLimit limit(failure == "disk full" ? std::optional(old.size())
                                                         : std::nullopt);
        error = saveConfig(config, targetPath);
    }
    // Rights are given back before the checks, so readFile and entryList reach the folder and it
    // can be removed later.
    QVERIFY(QFile::setPermissions(m_dir->path(), kReadable | kWritable | kEnterable));
    QVERIFY(QFile::setPermissions(path(), kReadable | kWritable));

    QVERIFY(error);
    const QString nativePath = QDir::toNativeSeparators(targetPath);
    QVERIFY2(error->contains(nativePath), qPrintable(*error));
    // With the path taken out, any Latin letter left would mean the message is not all Russian.
    QVERIFY2(!QString(*error).remove(nativePath).contains(QRegularExpression("[A-Za-z]")),
             qPrintable(*error));
    QCOMPARE(readFile(), old);
    // The old file keeps its bytes, and no other file is left in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"setup.cfg"});
}

void TestConfig::configFolderIsPultimoInDocumentsAndExists()
{
    // On Unix Documents is found through the home and XDG folders; both point into the test's own
    // folder. Windows has a Documents folder of its own.
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral(".config"))));

    const QString folder = configFolder();
    const QString file = configFilePath();

    // Both variables are put back before any check, since a failed check ends the test at once.
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", xdg);
    // documentsFolder gives the expected place on each system; the folder path ends in a slash, so
    // the file name is appended directly.
    QCOMPARE(folder, documentsFolder(m_dir->path()) + QStringLiteral("/Pultimo/"));
    // The fresh test folder held no Pultimo folder, so the calls themselves must have made it.
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(file, folder + QStringLiteral("setup.cfg"));
}

void TestConfig::speedListRunsFrom1200To115200()
{
    // Eight speeds, indices 0 to 7, which is why Baud=8 and Baud=-1 load as defaults; index 3, the
    // default, is 9600.
    QCOMPARE(lineSpeedTexts(),
             QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    QCOMPARE(lineSpeedText(3), QStringLiteral("9600"));
}

// The tests need only QCoreApplication, no windows, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
