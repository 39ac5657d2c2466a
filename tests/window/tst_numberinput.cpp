/*
 * Checks, row by row, which texts the number-input helpers accept. For integers, toInteger and
 * parseInteger must agree on each text: a value where one is found, an empty optional and an
 * InputError where not. For numbers, parseNumber either returns the row's value or throws
 * InputError. Blanks around a number pass, while group separators, blanks inside and a comma used
 * as the point are refused.
 */
#include "numberinput.h"

#include <QTest>

class NumberInputTest : public QObject
{
    Q_OBJECT

private slots:
    void integers_data();
    void integers();
    void numbers_data();
    void numbers();
};

void NumberInputTest::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "1000" << true << 1000;
    QTest::newRow("blanks around") << " 12 " << true << 12;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("group separator") << "1,000" << false << 0;
    QTest::newRow("blank inside") << "1 000" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void NumberInputTest::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    // toInteger tells a refused text by an empty optional where parseInteger throws, so its answer
    // must match the row's valid column.
    QCOMPARE(toInteger(text).has_value(), valid);
    if (valid) {
        QCOMPARE(parseInteger(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(InputError, parseInteger(text));
    }
}

void NumberInputTest::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("whole") << "-3" << true << -3.0;
    QTest::newRow("group separator") << "1,000.5" << false << 0.0;
    QTest::newRow("comma as point") << "12,5" << false << 0.0;
}

void NumberInputTest::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);

    if (valid) {
        QCOMPARE(parseNumber(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(InputError, parseNumber(text));
    }
}

// No widget is made here, so the test runs without an application object.
QTEST_APPLESS_MAIN(NumberInputTest)
#include "tst_numberinput.moc"
