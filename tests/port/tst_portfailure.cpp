/*
 * Checks the text the operator sees when a serial port fails to open. openFailureText combines a
 * Qt serial port error with DeviceFacts about the path (whether it exists, whether it is
 * accessible, its owning group) and produces three lines: a headline, the port's name and a hint.
 * The table shows that the facts, not the Qt error code alone, pick the headline. In these rows a
 * missing path reads as not found and an existing but inaccessible one reads as no access. Other
 * cases cover a port with no name, which drops the name line, a real pseudo-terminal made
 * unreadable with chmod, and devicePath, which puts bare names under /dev.
 */
#include "portfailure.h"
#include "porttexts.h"
#include "pseudoterminal.h"
#include "serialport.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every row uses this one path, so each expected hint is filled with it and the second line of
// every expected text ends with it.
const QString kPort = QStringLiteral("/dev/ttyUSB0");

// Builds DeviceFacts for kPort. The group defaults to dialout, which is the group most rows expect
// the hint to ask the operator to join. An empty group stands for an owner that could not be
// found.
DeviceFacts facts(bool exists, bool accessible, const QString &group = QStringLiteral("dialout"))
{
    return {kPort, exists, accessible, group};
}

} // namespace

// What the operator reads when a port does not open: the port's own text first, the port's name,
// then what to do.
class TestPortFailure : public QObject
{
    Q_OBJECT

private slots:
    void eachFailureNamesThePortAndTheWayOut_data();
    void eachFailureNamesThePortAndTheWayOut();
    void noPortAtAllSaysSo();
    void deviceThisUserMayNotOpenAsksForTheGroup();
    void devicePathOfABareNameIsUnderDev_data();
    void devicePathOfABareNameIsUnderDev();
};

void TestPortFailure::eachFailureNamesThePortAndTheWayOut_data()
{
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    QTest::addColumn<DeviceFacts>("facts");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("hint");

    using E = QSerialPort;
    // The hints carry placeholders: missingHint takes the path, and joinGroupHint takes the path
    // and the group to join. The expected strings are filled here with the same values the code
    // under test sees.
    const QString missing = PortTexts::missingHint().arg(kPort);
    const QString join = PortTexts::joinGroupHint().arg(kPort, QStringLiteral("dialout"));
    QTest::newRow("not found") << E::DeviceNotFoundError << facts(false, true)
                               << PortTexts::notFound() << missing;
    // A link whose device went away: Qt may report another error, the path decides.
    QTest::newRow("dangling link")
        << E::ResourceError << facts(false, true) << PortTexts::notFound() << missing;
    // Present but inaccessible, owned by an ordinary group: the hint asks the operator to join
    // that group, and the next row shows the group's name is carried through.
    QTest::newRow("no access, group")
        << E::PermissionError << facts(true, false) << PortTexts::noAccess() << join;
    QTest::newRow("no access, other group")
        << E::PermissionError << facts(true, false, QStringLiteral("uucp")) << PortTexts::noAccess()
        << PortTexts::joinGroupHint().arg(kPort, QStringLiteral("uucp"));
    // When root owns the device, the hint asks for access rather than suggesting joining root's
    // group. The same hint is used when the group is unknown (next row), even though Qt reports
    // OpenError there.
    QTest::newRow("no access, root's own")
        << E::PermissionError << facts(true, false, QStringLiteral("root")) << PortTexts::noAccess()
        << PortTexts::askForAccessHint().arg(kPort);
    QTest::newRow("no access, group unknown")
        << E::OpenError << facts(true, false, QString()) << PortTexts::noAccess()
        << PortTexts::askForAccessHint().arg(kPort);
    // An existing, accessible device that is refused with PermissionError or OpenError counts as
    // held by another program, so the text says busy with no path in the hint.
    QTest::newRow("in use") << E::PermissionError << facts(true, true) << PortTexts::busy()
                            << PortTexts::busyHint();
    QTest::newRow("already open elsewhere")
        << E::OpenError << facts(true, true) << PortTexts::busy() << PortTexts::busyHint();
    // UnsupportedOperationError on an existing device means the line settings could not be
    // applied, so the hint says the path is not a serial device.
    QTest::newRow("not a serial device")
        << E::UnsupportedOperationError << facts(true, true) << PortTexts::lineSettingsFailed()
        << PortTexts::notSerialHint().arg(kPort);
    // Resource and unknown errors on a present, accessible device fall back to the not-found
    // headline with a general refusal hint that names the path.
    QTest::newRow("other refusal") << E::ResourceError << facts(true, true) << PortTexts::notFound()
                                   << PortTexts::refusedHint().arg(kPort);
    QTest::newRow("unknown") << E::UnknownError << facts(true, true) << PortTexts::notFound()
                             << PortTexts::refusedHint().arg(kPort);
}

void TestPortFailure::eachFailureNamesThePortAndTheWayOut()
{
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(DeviceFacts, facts);
    QFETCH(QString, first);
    QFETCH(QString, hint);
    const QString text = openFailureText(error, kPort, facts);
    // Splitting on newline checks that the text has exactly three lines in this order: headline,
    // the port line with the path, then the hint. Nothing else may be appended.
    QCOMPARE(text.split(QLatin1Char('\n')), QStringList({first, "Порт: " + kPort, hint}));
}

void TestPortFailure::noPortAtAllSaysSo()
{
    // A first start on a machine with no serial port has no name to show.
    QCOMPARE(openFailureText(QSerialPort::DeviceNotFoundError, QString(), {}),
             PortTexts::notFound() + QLatin1Char('\n') + PortTexts::noPortHint());
    // Open on a SerialPort with no name set must throw a PortError carrying the same two-line
    // text, so either path gives one wording.
    SerialPort port;
    try {
        port.Open();
        QFAIL("a port without a name opened");
    } catch (const PortError &error) {
        QCOMPARE(error.text(), PortTexts::notFound() + QLatin1Char('\n') + PortTexts::noPortHint());
    }
}

void TestPortFailure::deviceThisUserMayNotOpenAsksForTheGroup()
{
    // chmod to mode 0 does not stop root, so as root Open would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        QSKIP("root may open any device; the mapping above covers the text");
    QTemporaryDir dir;
    PseudoTerminal pty;
    // The link in a temporary directory gives the port a name of its own. portPath is that link,
    // and slavePath is the device behind it.
    QVERIFY2(pty.open() && pty.link(dir.filePath(QStringLiteral("rs485"))),
             qPrintable(pty.errorString()));
    // Mode 0 removes every permission from the slave device, so deviceFacts must see it as present
    // but not accessible.
    QCOMPARE(::chmod(QFile::encodeName(pty.slavePath()).constData(), 0), 0);
    const DeviceFacts seen = deviceFacts(pty.portPath());
    QVERIFY(seen.exists);
    QVERIFY(!seen.accessible);

    SerialPort port;
    port.setPort(pty.portPath());
    try {
        port.Open();
        QFAIL("an unreadable device opened");
    } catch (const PortError &error) {
        const QStringList lines = error.text().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), PortTexts::noAccess());
        QCOMPARE(lines.value(1), QStringLiteral("Порт: ") + pty.portPath());
        // The hint names the real device behind the link, because its permissions are what must
        // change. Only containment is checked, since the rest of the hint depends on the device's
        // group.
        QVERIFY2(lines.value(2).contains(pty.slavePath()), qPrintable(lines.value(2)));
    }
}

void TestPortFailure::devicePathOfABareNameIsUnderDev_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // Only a name without a leading slash, ./ or ../ gets /dev/ put in front. A name with a
    // folder, such as pts/3, is still taken under /dev, and an empty name stays empty.
    QTest::newRow("bare") << "ttyUSB0"
                          << "/dev/ttyUSB0";
    QTest::newRow("path") << "/dev/ttyS1"
                          << "/dev/ttyS1";
    QTest::newRow("stable link") << "/dev/serial/by-id/usb-X_Y-if00-port0"
                                 << "/dev/serial/by-id/usb-X_Y-if00-port0";
    QTest::newRow("from here") << "./ttyLine"
                               << "./ttyLine";
    QTest::newRow("from above") << "../ttyLine"
                                << "../ttyLine";
    QTest::newRow("name with a folder") << "pts/3"
                                        << "/dev/pts/3";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPortFailure::devicePathOfABareNameIsUnderDev()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(devicePath(name), path);
}

QTEST_GUILESS_MAIN(TestPortFailure)
#include "tst_portfailure.moc"
