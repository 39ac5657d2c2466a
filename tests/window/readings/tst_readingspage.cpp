/*
 * Tests the readings page in four layers. First, the formatting of a value into a reading face: a
 * sign position, four digits, an optional decimal point and an overflow flag. Second, how
 * ShowReading, ClearReading and showUnit route that face onto one of kParameterCount panels,
 * addressed by a 1-based parameter number. Third, the designed geometry, texts and initial state
 * of the page's child widgets, which the tests find by object name. Fourth, parsing of the polling
 * interval, the NextParameter rotation over enabled parameters, and rendering that does not depend
 * on the application palette.
 */
#include "readingspage.h"
#include "readingtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <limits>

namespace {

// Returns null when the page has no child label with that name, so callers dereference it only for
// rows 1 to kParameterCount.
QLabel *unitLabel(const ReadingsPage &page, int param)
{
    return page.findChild<QLabel *>(QStringLiteral("Label%1").arg(param));
}

// The three panels of a page made under `palette`, row 1 reading 8.888 with its point, the others
// blank.
QList<QImage> panelsUnder(const QPalette &palette)
{
    // The application palette is swapped only for the lifetime of the page, which sits in its own
    // block. The page is therefore destroyed before the original palette is restored, and later
    // tests see the palette unchanged.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    QList<QImage> images;
    {
        ReadingsPage page;
        // Both palettes grab panels of the designed size, so the images have equal dimensions and
        // can be compared pixel for pixel.
        page.resize(534, 380);
        // Decimal code 0 puts the point after the first digit, giving " 8.888" on row 1. Rows 2
        // and 3 keep their blank faces.
        page.ShowReading(1, 0, 8.888);
        for (int param = 1; param <= kParameterCount; ++param)
            images
                << page.findChild<QFrame *>(QStringLiteral("Panel%1").arg(param))->grab().toImage();
    }
    QApplication::setPalette(before);
    return images;
}

} // namespace

class ReadingsPageTest : public QObject
{
    Q_OBJECT

private slots:
    void faceOfAReading_data();
    void faceOfAReading();
    void readingLandsOnItsRowOnly_data();
    void readingLandsOnItsRowOnly();
    void overflowMarkShowsBesideTheDigitsOfItsRow_data();
    void overflowMarkShowsBesideTheDigitsOfItsRow();
    void parameterOutsideTheRowsDrawsNothing();
    void clearingBlanksDigitsPointsAndUnitOfOneRow();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void digitsAndUnitLabelsOfEachRow();
    void pollingInterval_data();
    void pollingInterval();
    void nextParameterRotation_data();
    void nextParameterRotation();
    void displayKeepsItsColoursUnderADarkPalette();
};

// The shown text is the sign position followed by four digit positions, each optionally followed
// by ".". Decimal code d places the point after digit d+1, and codes 4 and above place no point.
// Example: 1.2346 with d 0 is scaled by 1000 to 1234.6, which rounds to 1235 and shows " 1.235".
// Leading zeros before the point are blanked, so 0.05 with d 1 scales to 0005 and shows "  0.05".
void ReadingsPageTest::faceOfAReading_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimalCode");
    QTest::addColumn<QString>("shown");
    // More than the four digits show: the mark beside them says so.
    QTest::addColumn<bool>("overflow");

    // NaN and both infinities show four dashes with no point and no overflow mark, whatever the
    // decimal code.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    QTest::newRow("1.2346, d 0: rounds up") << 1.2346 << 0 << " 1.235" << false;
    QTest::newRow("1.2344, d 0: rounds down") << 1.2344 << 0 << " 1.234" << false;
    QTest::newRow("0.05, d 1") << 0.05 << 1 << "  0.05" << false;
    // -3.14159 scaled by 10 rounds to 31. The digits 0031 lose both leading zeros and carry the
    // point after the third position.
    QTest::newRow("-3.14159, d 2") << -3.14159 << 2 << "-  3.1" << false;
    QTest::newRow("7, d 3: point after the last digit") << 7.0 << 3 << "    7." << false;
    QTest::newRow("0, d 0") << 0.0 << 0 << " 0.000" << false;
    QTest::newRow("0.04, d 2") << 0.04 << 2 << "   0.0" << false;
    // 9.9996 × 1000 = 9999.6, which rounds to 10000 and no longer fits four digits. The face
    // therefore clamps to 9999 and raises the overflow flag.
    QTest::newRow("9.9996, d 0: rounding reaches the clamp") << 9.9996 << 0 << " 9.999" << true;
    QTest::newRow("12345, d 3: clamped") << 12345.0 << 3 << " 9999." << true;
    // The minus sign follows the value itself, not the rounded digits. Only a true negative zero
    // drops it, as the row at 95 checks.
    QTest::newRow("-0.0001, d 0: rounds to zero, keeps the sign")
        << -0.0001 << 0 << "-0.000" << false;
    QTest::newRow("7, d 4: no point") << 7.0 << 4 << "    7" << false;
    QTest::newRow("1.5, d 0") << 1.5 << 0 << " 1.500" << false;
    QTest::newRow("1.5, d 3: half up") << 1.5 << 3 << "    2." << false;
    QTest::newRow("9999.4, d 3: the largest shown") << 9999.4 << 3 << " 9999." << false;
    // 9999.5 rounds half up to 10000, so it overflows, while 9999.4 in the row above does not.
    QTest::newRow("9999.5, d 3: rounds past the digits") << 9999.5 << 3 << " 9999." << true;
    QTest::newRow("99999, d 0") << 99999.0 << 0 << " 9.999" << true;
    // With no point, a zero blanks even its last digit. A nonzero value such as 7 in the row at 87
    // still shows.
    QTest::newRow("0, d 4: all blank") << 0.0 << 4 << kBlankRow << false;
    QTest::newRow("0, d 255: all blank") << 0.0 << 255 << kBlankRow << false;
    QTest::newRow("negative zero is not negative") << -0.0 << 0 << " 0.000" << false;
    // Huge magnitudes clamp to 9999 in every position, with the point placed as usual for the
    // decimal code.
    QTest::newRow("1e300, d 1: clamped") << 1e300 << 1 << " 99.99" << true;
    QTest::newRow("-1e300, d 2: clamped") << -1e300 << 2 << "-999.9" << true;
    QTest::newRow("zero after a digit is shown") << 1002.0 << 3 << " 1002." << false;
    QTest::newRow("NaN") << kNaN << 1 << " ----" << false;
    QTest::newRow("infinity") << kInf << 0 << " ----" << false;
    QTest::newRow("minus infinity") << -kInf << 2 << " ----" << false;
}

void ReadingsPageTest::faceOfAReading()
{
    QFETCH(double, value);
    QFETCH(int, decimalCode);
    QFETCH(QString, shown);
    // The decimal code is passed as a byte, so the 255 row reaches readingFace unchanged.
    const ReadingFace face = readingFace(value, uint8_t(decimalCode));
    QCOMPARE(readingText(face), shown);
    QTEST(face.overflow, "overflow");
}

void ReadingsPageTest::readingLandsOnItsRowOnly_data()
{
    QTest::addColumn<int>("param");
    QTest::newRow("parameter 1") << 1;
    QTest::newRow("parameter 2") << 2;
    QTest::newRow("parameter 3") << 3;
}

void ReadingsPageTest::readingLandsOnItsRowOnly()
{
    QFETCH(int, param);
    ReadingsPage page;
    // Every position changes and every point is lit in turn, so each digit's place shows.
    page.ShowReading(param, 0, -1.2346);
    QCOMPARE(rowText(page, param), "-1.235");
    page.ShowReading(param, 1, 67.89);
    QCOMPARE(rowText(page, param), " 67.89");
    page.ShowReading(param, 2, 456.7);
    QCOMPARE(rowText(page, param), " 456.7");
    page.ShowReading(param, 3, 8901.0);
    QCOMPARE(rowText(page, param), " 8901.");
    page.ShowReading(param, 3, std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(rowText(page, param), " ----");
    // Rows never written stay as they were built, which the test expects to be kBlankRow.
    for (int other = 1; other <= kParameterCount; ++other) {
        if (other != param)
            QCOMPARE(rowText(page, other), kBlankRow);
    }
}

void ReadingsPageTest::overflowMarkShowsBesideTheDigitsOfItsRow_data()
{
    // Reuses the three parameter rows of the previous test.
    readingLandsOnItsRowOnly_data();
}

void ReadingsPageTest::overflowMarkShowsBesideTheDigitsOfItsRow()
{
    QFETCH(int, param);
    ReadingsPage page;
    page.resize(534, 380);
    // The page is shown because isVisible reports true only when a widget and all its ancestors
    // are visible. Without this, the mark would always read as hidden.
    page.show();
    const auto mark = [&page](int row) {
        return page.findChild<QLabel *>(QStringLiteral("Overflow%1").arg(row));
    };
    // 99.99 with d 0 scales to 99990, which clamps to " 9.999". The tooltip must carry the
    // unclamped value.
    page.ShowReading(param, 0, 99.99);
    QCOMPARE(rowText(page, param), " 9.999");
    QVERIFY(mark(param)->isVisible());
    QVERIFY2(mark(param)->toolTip().contains(QStringLiteral("99.99")),
             qPrintable(mark(param)->toolTip()));
    // Beside the digits, clear of them and of the unit, inside the panel.
    const QWidget *panel = mark(param)->parentWidget();
    QCOMPARE(panel->objectName(), QStringLiteral("Panel%1").arg(param));
    QVERIFY(panel->rect().contains(mark(param)->geometry()));
    // The mark must not overlap any other child of its panel, neither the digits nor the unit
    // label.
    for (const QWidget *part : panel->findChildren<QWidget *>())
        QVERIFY2(part == mark(param) || !part->geometry().intersects(mark(param)->geometry()),
                 qPrintable(part->objectName()));
    for (int other = 1; other <= kParameterCount; ++other)
        QCOMPARE(mark(other)->isVisible(), other == param);

    // 9.999 fits exactly, so the mark hides again. 1e6 with d 3 overflows once more, and
    // ClearReading hides the mark as well.
    page.ShowReading(param, 0, 9.999);
    QVERIFY(!mark(param)->isVisible());
    page.ShowReading(param, 3, 1e6);
    QVERIFY(mark(param)->isVisible());
    page.ClearReading(param);
    QVERIFY(!mark(param)->isVisible());
}

void ReadingsPageTest::parameterOutsideTheRowsDrawsNothing()
{
    ReadingsPage page;
    // Parameters 0, 4 and -1 lie outside the rows. All three calls must ignore them and leave
    // every row blank.
    for (int param : {0, 4, -1}) {
        page.ShowReading(param, 0, 1.0);
        page.showUnit(param, QStringLiteral("V"));
        page.ClearReading(param);
    }
    for (int param = 1; param <= kParameterCount; ++param)
        QCOMPARE(rowText(page, param), kBlankRow);
}

void ReadingsPageTest::clearingBlanksDigitsPointsAndUnitOfOneRow()
{
    ReadingsPage page;
    for (int param = 1; param <= kParameterCount; ++param) {
        page.ShowReading(param, 0, 8.888);
        // Row 2 gets a unit too, so the test can check that clearing removes the unit along with
        // the digits.
        page.showUnit(param, QStringLiteral("kvar"));
    }
    page.ClearReading(2);

    QCOMPARE(rowText(page, 2), kBlankRow);
    QCOMPARE(unitLabel(page, 2)->text(), QString());
    for (int param : {1, 3}) {
        QCOMPARE(rowText(page, param), " 8.888");
        QCOMPARE(unitLabel(page, param)->text(), "kvar");
    }
    // A cleared row takes its point again with the next reading.
    page.ShowReading(2, 0, 8.888);
    QCOMPARE(rowText(page, 2), " 8.888");
}

void ReadingsPageTest::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");

    // Each rectangle is the designed place of a control on the page. Text comes from the Qt "text"
    // property, and panels have no such property, so it reads back as an empty string.
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(96, 8, 129, 25) << "Чтение показаний";
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(232, 8, 65, 25) << "Стоп";
    QTest::newRow("Label4") << "Label4" << QRect(304, 8, 136, 16) << "Частота обновления";
    QTest::newRow("Edit1") << "Edit1" << QRect(448, 8, 33, 21) << "100";
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(24, 80, 65, 17) << "Пар.1";
    QTest::newRow("CheckBox2") << "CheckBox2" << QRect(24, 184, 65, 17) << "Пар.2";
    QTest::newRow("CheckBox3") << "CheckBox3" << QRect(24, 288, 65, 17) << "Пар.3";
    QTest::newRow("Panel1") << "Panel1" << QRect(96, 40, 385, 97) << QString();
    QTest::newRow("Panel2") << "Panel2" << QRect(96, 144, 385, 97) << QString();
    QTest::newRow("Panel3") << "Panel3" << QRect(96, 248, 385, 97) << QString();
}

void ReadingsPageTest::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    ReadingsPage page;
    QCOMPARE(page.objectName(), "TabPok");
    const auto *control = page.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), &page);
    QCOMPARE(control->property("text").toString(), text);
    // A text wider in the system's font than in the designed one widens its control to the left,
    // never into its left neighbour; everything else stays where it was designed.
    const QRect at = control->geometry();
    // The rectangle is rebuilt from the designed left edge and the actual top, right edge and
    // height. It must equal the designed one, so only the left edge may move, and only leftwards
    // by at most 20 pixels.
    QCOMPARE(QRect(place.left(), at.top(), at.right() - place.left() + 1, at.height()), place);
    QVERIFY(at.left() <= place.left());
    QVERIFY2(at.left() >= place.left() - 20, qPrintable(QString::number(at.left())));
    // Labels must also be wide enough for their whole text in the current font.
    if (qobject_cast<const QLabel *>(control))
        QVERIFY(control->sizeHint().width() <= at.width());
}

void ReadingsPageTest::digitsAndUnitLabelsOfEachRow()
{
    ReadingsPage page;
    for (int param = 1; param <= kParameterCount; ++param) {
        const auto *panel = page.findChild<QFrame *>(QStringLiteral("Panel%1").arg(param));
        const QList<TDigit *> digits = panel->findChildren<TDigit *>();
        QList<int> lefts;
        for (const TDigit *digit : digits) {
            lefts << digit->x();
            // Skips the first five characters of the object name to read the digit's number. Row n
            // must own numbers 5n-4 to 5n, so row 2 owns 6 to 10.
            const int number = digit->objectName().mid(5).toInt();
            QVERIFY2(number > 5 * (param - 1) && number <= 5 * param,
                     qPrintable(digit->objectName()));
            QCOMPARE(digit->size(), QSize(57, 81));
            QCOMPARE(digit->y(), 8);
            QCOMPARE(digit->OnBrush().color(), QColor(0x008000));
            QCOMPARE(digit->OnPen().color(), QColor(0x008000));
            QCOMPARE(digit->OffPen().color(), QColor(Qt::white));
            // Unlit segments are filled with the panel's own face.
            QCOMPARE(digit->OffBrush().color(), panel->palette().color(QPalette::Window));
            QCOMPARE(digit->Shift(), 0);
            // Every digit starts blank and unshifted.
            QCOMPARE(digit->Value(), u' ');
        }
        std::sort(lefts.begin(), lefts.end());
        // There are five digit positions per panel, 56 pixels apart: the sign position followed by
        // four digits.
        QCOMPARE(lefts, QList<int>({16, 72, 128, 184, 240}));
        const QLabel *unit = unitLabel(page, param);
        QCOMPARE(unit->parentWidget(), panel);
        QCOMPARE(unit->pos(), QPoint(296, 56));
        // Only the first parameter starts enabled.
        QCOMPARE(page.findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(param))->isChecked(),
                 param == 1);
    }
    QCOMPARE(unitLabel(page, 1)->text(), QString());
    // As designed, the second unit label starts with a single space and the other two start empty.
    QCOMPARE(unitLabel(page, 2)->text(), " ");
    QCOMPARE(unitLabel(page, 3)->text(), QString());

    // The unit label grows with its text.
    QLabel *unit = unitLabel(page, 1);
    page.showUnit(1, QStringLiteral("V"));
    const int narrow = unit->width();
    page.showUnit(1, QStringLiteral("Mvar"));
    QVERIFY(unit->width() > narrow);
}

void ReadingsPageTest::pollingInterval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("interval");

    // Whole numbers that are zero or more, after trimming blanks, are taken as the interval. Every
    // other text falls back to 300.
    QTest::newRow("whole number") << "250" << 250;
    QTest::newRow("blanks around it") << " 40 " << 40;
    QTest::newRow("zero pauses polling") << "0" << 0;
    QTest::newRow("empty") << "" << 300;
    QTest::newRow("negative") << "-5" << 300;
    QTest::newRow("fraction") << "12.5" << 300;
    QTest::newRow("letters") << "abc" << 300;
    // This number is beyond the range of int, so it falls back like any other unparsable text.
    QTest::newRow("too large for a number") << "99999999999" << 300;
}

void ReadingsPageTest::pollingInterval()
{
    QFETCH(QString, text);
    QFETCH(int, interval);
    ReadingsPage page;
    page.findChild<QLineEdit *>("Edit1")->setText(text);
    // pollPauseText returns the edit's text untouched, surrounding blanks included.
    QCOMPARE(page.pollPauseText(), text);
    QCOMPARE(page.pollingInterval(), interval);
}

void ReadingsPageTest::nextParameterRotation_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("start");
    // Successive results: the parameter selected, "*" when the rotation started again.
    QTest::addColumn<QString>("rotation");

    // NextParameter moves CurrentParam to the next enabled parameter and returns true when it
    // wraps back to the first enabled one. Example: with 1 and 3 enabled and starting at 1, the
    // steps are 3, then 1 with a wrap. Starting from 0 instead reaches 1 without wrapping.
    QTest::newRow("1 and 3") << "1.3" << 1 << "3 1* 3 1*";
    QTest::newRow("1 and 3, from the start") << "1.3" << 0 << "1 3 1* 3";
    QTest::newRow("only 2") << "-2-" << 2 << "2* 2* 2*";
    QTest::newRow("only 3, from the start") << "--3" << 0 << "3 3* 3*";
    QTest::newRow("all three") << "123" << 1 << "2 3 1* 2 3 1*";
    QTest::newRow("2 and 3, from 1") << "-23" << 1 << "2 3 2* 3";
    // With nothing enabled, the parameter stays 0 and every call reports a wrap.
    QTest::newRow("none: ends at 0") << "---" << 0 << "0* 0*";
}

void ReadingsPageTest::nextParameterRotation()
{
    QFETCH(QString, enabled);
    QFETCH(int, start);
    QFETCH(QString, rotation);

    ExchangeData data;
    for (int i = 0; i < kParameterCount; ++i)
        data.ParamEnabled[i] = enabled[i].isDigit();
    data.CurrentParam = uint8_t(start);
    QStringList steps;
    // Calls NextParameter once per space-separated entry of the expected rotation.
    for (qsizetype i = 0; i < rotation.count(u' ') + 1; ++i) {
        const bool wrapped = NextParameter(data);
        steps << QString::number(data.CurrentParam) + (wrapped ? "*" : "");
    }
    QCOMPARE(steps.join(u' '), rotation);
}

void ReadingsPageTest::displayKeepsItsColoursUnderADarkPalette()
{
    // The two colours are the button and window colours. The window colour gives lightness 32,
    // well under 60.
    const QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
    QVERIFY(dark.color(QPalette::Window).lightness() < 60);
    const QList<QImage> onDark = panelsUnder(dark);
    // The light palette is built from one button colour, with the window colour derived from it.
    const QList<QImage> onLight = panelsUnder(QPalette(QColor(0xF0, 0xF0, 0xF0)));
    // The display draws the same whatever the system's colours.
    QCOMPARE(onDark, onLight);

    // A light face: the page behind the digits, and an unlit segment of a blank row, which is
    // drawn in the face with a white outline.
    const QImage &blank = onDark[1];
    // Point (8, 48) lies left of the first digit, which starts at x 16, so this pixel shows the
    // panel's face.
    const QColor face = blank.pixelColor(8, 48);
    QVERIFY2(face.lightness() > 200, qPrintable(face.name()));
    // Offset (22, 38) inside a 57×81 digit falls on its middle bar. The first digit position is
    // the sign, and in a blank row its bar is unlit and filled with the face.
    const QPoint middleBarOfTheSign(16 + 22, 8 + 38);
    QCOMPARE(blank.pixelColor(middleBarOfTheSign), face);
    // Lit segments in green, far from the face.
    const QImage &lit = onDark[0];
    // The second position shows an 8, so its middle bar is lit.
    QCOMPARE(lit.pixelColor(72 + 22, 8 + 38), QColor(0x00, 0x80, 0x00));
    QCOMPARE(lit.pixelColor(middleBarOfTheSign), face); // the sign of a positive reading
}

// Widgets need a full QApplication, which QTEST_MAIN creates.
QTEST_MAIN(ReadingsPageTest)
#include "tst_readingspage.moc"
