/*
 * Checks how raw PortRecords become the PortEntry list the settings dialog shows, and which entry
 * a first start picks. portEntries takes the records plus a multi-hash from device path to stable
 * by-id link. It sorts the entries by name and places each stable link right after the device it
 * points to, copying that device's description, maker, serial number and USB flag. preferredPort
 * then chooses from those entries: nothing when the list is empty, a USB adapter over a built-in
 * port, and an adapter's stable name over its device name.
 */
#include "portlist.h"

#include <QTest>

namespace {

PortRecord usbAdapter(const QString &name, const QString &serial)
{
    // The last field marks a USB adapter. Description, maker and serial are filled in so the test
    // can check that the stable entry copies them.
    return {name, "/dev/" + name, "FT232R USB UART", "FTDI", serial, true};
}

PortRecord builtIn(const QString &name)
{
    // A built-in port has no description, maker or serial number and is not USB.
    return {name, "/dev/" + name, {}, {}, {}, false};
}

const QString kStableA =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0");

QStringList names(const QList<PortEntry> &entries)
{
    QStringList list;
    for (const PortEntry &entry : entries)
        list << entry.name;
    return list;
}

} // namespace

// Which ports the settings dialog offers, and which one a first start takes.
class TestPortList : public QObject
{
    Q_OBJECT

private slots:
    void entriesAreSortedWithTheStableNameAfterItsPort();
    void preferredPortIsAnAdapterByItsStableName_data();
    void preferredPortIsAnAdapterByItsStableName();
};

void TestPortList::entriesAreSortedWithTheStableNameAfterItsPort()
{
    const QList<PortEntry> entries = portEntries(
        {usbAdapter("ttyUSB1", "B20L"), builtIn("ttyS0"), usbAdapter("ttyUSB0", "A10K")},
        {{"/dev/ttyUSB0", kStableA}});
    // ttyS0 sorts before ttyUSB0. The by-id link sits directly after ttyUSB0 rather than at its
    // own sort place: a name starting with '/' would sort before every 'tty' name.
    QCOMPARE(names(entries), QStringList({"ttyS0", "ttyUSB0", kStableA, "ttyUSB1"}));
    // The stable name tells the same adapter: its description, maker and serial number.
    const PortEntry &stable = entries[2];
    QCOMPARE(stable.description, QStringLiteral("FT232R USB UART"));
    QCOMPARE(stable.manufacturer, QStringLiteral("FTDI"));
    QCOMPARE(stable.serialNumber, QStringLiteral("A10K"));
    QVERIFY(stable.stable && stable.usb);
    // Only the link entry is marked stable; the device entry it follows is not.
    QVERIFY(!entries[1].stable);
    QCOMPARE(entries[3].serialNumber, QStringLiteral("B20L"));
}

void TestPortList::preferredPortIsAnAdapterByItsStableName_data()
{
    QTest::addColumn<QList<PortRecord>>("records");
    QTest::addColumn<bool>("withStableName");
    QTest::addColumn<QString>("preferred");

    QTest::newRow("nothing") << QList<PortRecord>{} << false << QString();
    // With built-in ports only, the lowest name wins, even though ttyS1 comes first in the
    // records.
    QTest::newRow("built-in only")
        << QList<PortRecord>{builtIn("ttyS1"), builtIn("ttyS0")} << false << "ttyS0";
    QTest::newRow("adapter before built-in")
        << QList<PortRecord>{builtIn("ttyS0"), usbAdapter("ttyUSB0", "A10K")} << false << "ttyUSB0";
    QTest::newRow("adapter by its stable name")
        << QList<PortRecord>{builtIn("ttyS0"), usbAdapter("ttyUSB0", "A10K")} << true << kStableA;
    // Between two adapters the first by sorted name is chosen, because ttyACM0 sorts before
    // ttyUSB0.
    QTest::newRow("first of two adapters")
        << QList<PortRecord>{usbAdapter("ttyACM0", "C30M"), usbAdapter("ttyUSB0", "A10K")} << false
        << "ttyACM0";
}

void TestPortList::preferredPortIsAnAdapterByItsStableName()
{
    QFETCH(QList<PortRecord>, records);
    QFETCH(bool, withStableName);
    QFETCH(QString, preferred);
    // Maps device path to stable link. The hash stays empty for rows without a stable name.
    QMultiHash<QString, QString> stable;
    if (withStableName)
        stable.insert("/dev/ttyUSB0", kStableA);
    QCOMPARE(preferredPort(portEntries(records, stable)), preferred);
}

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_portlist.moc"
