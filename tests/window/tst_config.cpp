/*
 * Tests loading and saving of the application's setup.cfg, an INI-style text file with [form],
 * [Port] and [Update] sections. loadConfig starts from the defaults and replaces each one only
 * with a valid value found in its own section. saveConfig returns nullopt on success or an error
 * text naming the native path. A save rewrites an existing file while keeping foreign lines and
 * line endings: it replaces values in place, adds missing keys to their section and appends
 * missing sections at the end. FileSizeLimit lowers the process file-size limit so that a save
 * fails partway through.
 */
#include "appconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

namespace {

// The PublicKey text a save writes while the config keeps its default key.
const QByteArray kPublicKey = "ed2a230d13f74381899586db3d75243b69cfd43038be5e1afeaf12d1d9632764";

// Every value on one line, so that a failed comparison shows which one differs.
QString describe(const AppConfig &c)
{
    return QStringLiteral("left=%1 top=%2 port=%3 baud=%4 pause=%5 prot=%6 sp=%7 update=%8 "
                          "host=%9 web=%10 key=%11")
        .arg(c.left)
        .arg(c.top)
        .arg(c.portName)
        .arg(c.baudIndex)
        .arg(c.pollPause)
        .arg(c.protocolMode)
        .arg(c.spFlag)
        .arg(c.checkUpdatesAtStart)
        .arg(c.update.vendorHost, c.update.vendorWebHost, c.update.publicKeyHex);
}

// Every value off its default.
AppConfig everyValueChanged()
{
    AppConfig config;
    config.left = -1280;
    config.top = 33;
    config.portName = QStringLiteral("/dev/ttyUSB0");
    config.baudIndex = 7;
    config.pollPause = 250;
    config.protocolMode = 0;
    config.spFlag = false;
    config.checkUpdatesAtStart = false;
    // The non-ASCII host values check that text round-trips through the file unchanged.
    config.update.vendorHost = QStringLiteral("пример.рф");
    config.update.vendorWebHost = QStringLiteral("https://пример.рф:8443");
    config.update.publicKeyHex = QString(64, u'a');
    return config;
}

// Makes the next writes to regular files fail past a few bytes, as a full disk would.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored first, so that exceeding the limit makes the write fail instead of
    // terminating the test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // restore the old soft limit.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Restores the limit and the previous signal handler when the guard leaves scope, so later
        // tests can write files freely.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void saveFromScratchWritesSectionsAndKeysInOrder();
    void savedValuesLoadBack();
    void saveKeepsOtherLinesAndReplacesValuesInPlace();
    void loadReadsEachValue_data();
    void loadReadsEachValue();
    void loadOfMissingFileGivesDefaults();
    void saveThatCannotStartReportsThePath_data();
    void saveThatCannotStartReportsThePath();
    void saveThatFailsMidwayLeavesOldFileUntouched();
    void configFolderIsPultimoInDocumentsAndExists();
    void speedListRunsFrom1200To115200();

private:
    // Every test works on a file in its own temporary folder.
    QString path() const { return m_dir->filePath(QStringLiteral("setup.cfg")); }
    void writeFile(const QByteArray &text) const;
    QByteArray readFile() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfig::init()
{
    // init runs before each test. Replacing the pointer deletes the previous folder, because
    // QTemporaryDir removes its folder on destruction by default.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestConfig::writeFile(const QByteArray &text) const
{
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray TestConfig::readFile() const
{
    QFile file(path());
    // A missing or unreadable file reads back as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestConfig::saveFromScratchWritesSectionsAndKeysInOrder()
{
    AppConfig config;
    config.left = 120;
    config.top = -8;
    config.spFlag = false;

    QCOMPARE(saveConfig(config, path()), std::nullopt);

    // Unset values come out as defaults. Baud index 3 is 9600 in the speed list, and keys keep
    // their order and case within sections separated by a blank line.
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
                         "Update=1\n"
                         "VendorHost=pultimo.ru\n"
                         "VendorWebHost=http://pultimo.ru\n"
                         "PublicKey=" +
                             kPublicKey + "\n");
}

void TestConfig::savedValuesLoadBack()
{
    const AppConfig config = everyValueChanged();

    QCOMPARE(saveConfig(config, path()), std::nullopt);

    QCOMPARE(describe(loadConfig(path())), describe(config));
}

void TestConfig::saveKeepsOtherLinesAndReplacesValuesInPlace()
{
    // The file starts with a UTF-8 byte order mark and uses CRLF line endings. It also has an
    // upper-case section name, a spaced key, a hexadecimal value, a foreign key and section, and a
    // [Form] section that lacks left.
    writeFile("\xEF\xBB\xBF; настройки ПУЛЬТИМО\r\n"
              "[PORT]\r\n"
              "sp = 0\r\n"
              "Extra=keep me\r\n"
              "BAUD=0x5\r\n"
              "; a comment about the next section\r\n"
              "\r\n"
              "[Мой раздел]\r\n"
              "ключ=значение\r\n"
              "[Form]\r\n"
              "Top=10\r\n");
    AppConfig config = loadConfig(path());
    config.baudIndex = 6;

    QCOMPARE(saveConfig(config, path()), std::nullopt);

    // Expected result: the byte order mark is gone and CRLF is kept. "sp = 0" loses its spaces but
    // keeps its case, and BAUD is replaced in place in decimal. Missing Port keys go after the
    // section's last key, before the trailing comment. left joins [Form] with its default 0, and
    // [Update] is appended after a blank line.
    QCOMPARE(readFile(), "; настройки ПУЛЬТИМО\r\n"
                         "[PORT]\r\n"
                         "sp=0\r\n"
                         "Extra=keep me\r\n"
                         "BAUD=6\r\n"
                         "Port=COM1\r\n"
                         "Pause=500\r\n"
                         "prot=1\r\n"
                         "; a comment about the next section\r\n"
                         "\r\n"
                         "[Мой раздел]\r\n"
                         "ключ=значение\r\n"
                         "[Form]\r\n"
                         "Top=10\r\n"
                         "left=0\r\n"
                         "\r\n"
                         "[Update]\r\n"
                         "Update=1\r\n"
                         "VendorHost=pultimo.ru\r\n"
                         "VendorWebHost=http://pultimo.ru\r\n"
                         "PublicKey=" +
                             kPublicKey + "\r\n");
}

void TestConfig::loadReadsEachValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    // Builds each expected value from the defaults plus the row's changes, so every row states
    // only what differs from the defaults.
    const auto row = [](const char *name, const QByteArray &file, auto change) {
        AppConfig expected;
        change(expected);
        QTest::newRow(name) << file << describe(expected);
    };
    QTest::newRow("all keys") << QByteArray(
                                     "[form]\nleft=-1280\ntop=33\n[Port]\nPort=/dev/ttyUSB0\n"
                                     "Baud=7\nPause=250\nprot=0\nSP=0\n[Update]\nUpdate=0\n"
                                     "VendorHost=пример.рф\n"
                                     "VendorWebHost=https://пример.рф:8443\n"
                                     "PublicKey=" +
                                     QByteArray(64, 'a') + "\n")
                              << describe(everyValueChanged());
    row("names in any case", "[PORT]\nbaud=5\n[update]\nUPDATE=0\n", [](AppConfig &c) {
        c.baudIndex = 5;
        c.checkUpdatesAtStart = false;
    });
    row("spaces around names and values", "  [ Port ]  \n  Pause  =  750  \n",
        [](AppConfig &c) { c.pollPause = 750; });
    // 0XFFFFFFFF is read as 32 bits and comes back as -1.
    row("hexadecimal", "[form]\nleft=0x1F4\ntop=0XFFFFFFFF\n[Port]\nBaud=0x7\n", [](AppConfig &c) {
        c.left = 500;
        c.top = -1;
        c.baudIndex = 7;
    });
    // The first occurrence wins, both for repeated keys and for repeated sections with names that
    // differ only in case.
    row("first of repeated keys and sections", "[Port]\nBaud=1\nbaud=2\n[port]\nBaud=4\n",
        [](AppConfig &c) { c.baudIndex = 1; });
    row("not integers give defaults",
        "[form]\nleft=12px\ntop=\n[Port]\nPause=0x\nprot=1.0\n"
        "SP=yes\n[Update]\nUpdate=true\n",
        [](AppConfig &) {});
    // SP and Update are true by default, so any nonzero value, negative included, leaves the
    // defaults unchanged.
    row("booleans true when not 0", "[Port]\nSP=2\n[Update]\nUpdate=-1\n", [](AppConfig &) {});
    row("empty texts give defaults", "[Port]\nPort=\n[Update]\nVendorHost=\nPublicKey=\n",
        [](AppConfig &) {});
    // The speed list has eight entries, so index 8 is out of range and keeps the default.
    row("speed index out of range", "[Port]\nBaud=8\n", [](AppConfig &) {});
    row("negative speed index", "[Port]\nBaud=-1\n", [](AppConfig &) {});
    row("protocol other than 0 and 1", "[Port]\nprot=2\n", [](AppConfig &) {});
    // 256 must not be narrowed to a byte value of 0; it keeps the default like any other value
    // outside 0 and 1.
    row("protocol whose low byte is 0", "[Port]\nprot=256\n", [](AppConfig &) {});
    // A key before any section, or in the wrong section, is ignored.
    row("key outside its section", "Baud=5\n[form]\nBaud=6\n", [](AppConfig &) {});
    row("comment is no key", "[Port]\n;Baud=5\n", [](AppConfig &) {});
}

void TestConfig::loadReadsEachValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    writeFile(file);

    QCOMPARE(describe(loadConfig(path())), expected);
}

void TestConfig::loadOfMissingFileGivesDefaults()
{
    QCOMPARE(describe(loadConfig(path())), describe(AppConfig()));
}

void TestConfig::saveThatCannotStartReportsThePath_data()
{
    QTest::addColumn<QString>("target");

    // In the first row the target is the folder created at 648. In the second row its parent
    // folder does not exist, and the save must not create it.
    QTest::newRow("target is a folder") << QStringLiteral("setup.cfg");
    QTest::newRow("folder missing") << QStringLiteral("missing/setup.cfg");
}

void TestConfig::saveThatCannotStartReportsThePath()
{
    QFETCH(QString, target);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("setup.cfg")));
    const QString targetPath = m_dir->filePath(target);

    const std::optional<QString> error = saveConfig(AppConfig(), targetPath);

    QVERIFY(error);
    QVERIFY2(error->contains(QDir::toNativeSeparators(targetPath)), qPrintable(*error));
    QVERIFY(QFileInfo(path()).isDir());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("missing"))));
}

void TestConfig::saveThatFailsMidwayLeavesOldFileUntouched()
{
    const QByteArray old = "[Port]\nBaud=5\n";
    writeFile(old);
    AppConfig config;
    config.baudIndex = 1;

    std::optional<QString> error;
    {
        // The limit equals the old file's size, while the new content is longer, so writing it
        // must fail partway.
        const FileSizeLimit limit(old.size());
        error = saveConfig(config, path());
    }

    QVERIFY(error);
    QVERIFY2(error->contains(QDir::toNativeSeparators(path())), qPrintable(*error));
    // The old contents survive and no other file is left beside setup.cfg.
    QCOMPARE(readFile(), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("setup.cfg")});
}

void TestConfig::configFolderIsPultimoInDocumentsAndExists()
{
    // Documents is found through the home and XDG folders; both point into the test's own folder.
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral(".config"))));

    const QString folder = configFolder();
    const QString file = configFilePath();

    // Restored before any comparison, so a failing check does not leave the environment changed
    // for later tests.
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", xdg);
    QCOMPARE(folder, m_dir->filePath(QStringLiteral("Documents/Pultimo/")));
    // configFolder creates the folder as well as naming it.
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(file, folder + QStringLiteral("setup.cfg"));
}

void TestConfig::speedListRunsFrom1200To115200()
{
    QCOMPARE(lineSpeedTexts(),
             QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    // Index 3 is the Baud default written to a new file.
    QCOMPARE(lineSpeedText(3), QStringLiteral("9600"));
}

// Only file and string handling is tested, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
