/*
 * Checks TDigit, a widget that shows one character as a set of lit bars, against fixed
 * expectations: its defaults, the pixel outline of each bar, the character-to-bars table, when
 * each setter repaints, what it paints and how it forwards mouse moves. kCharacterMap is the
 * expected table, and mappedCharacters flattens it for the exhaustive scan. Stage puts a digit on
 * a magenta Backdrop and counts the digit's paint events with a PaintCounter filter. Because that
 * count is taken as soon as an event is delivered, a repaint that happens at once can be told
 * apart from a deferred one. The data-driven tests store std::function actions in QTest columns,
 * which is why those types are registered as metatypes.
 */
#include "digit.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <functional>

using Action = std::function<void(TDigit &)>;
using SetColour = std::function<void(TDigit &, QColor)>;
using GetColour = std::function<QColor(const TDigit &)>;
// QTest data columns hold values in QVariant, so every type used in addColumn or QFETCH must be
// registered; without these lines the lambdas and TBar could not be stored as test data.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(SetColour)
Q_DECLARE_METATYPE(GetColour)
Q_DECLARE_METATYPE(TBar)

namespace {

// The characters a digit shows, one row per distinct segment set.
struct MapRow
{
    // Every character in this null-terminated Latin-1 string must produce the same bar set.
    const char *characters;
    TBars bars;
};

// characterReplacesSegments checks each listed character against its row, and
// onlyMappedCharactersChangeSegments checks that no other character changes the bars. A character
// listed twice would therefore fail the second test, because the scan finds each code only once.
const MapRow kCharacterMap[] = {
    {" ", 0x00},   {"0DO", 0x77}, {"1Il|", 0x24}, {"2", 0x5D},  {"3", 0x6D}, {"4", 0x2E},
    {"5Ss", 0x6B}, {"6", 0x7B},   {"7", 0x25},    {"8B", 0x7F}, {"9", 0x6F}, {"AR", 0x3F},
    {"b", 0x7A},   {"C([", 0x53}, {"c", 0x58},    {"d", 0x7C},  {"E", 0x5B}, {"e", 0x5F},
    {"Ff", 0x1B},  {"H", 0x3E},   {"h", 0x3A},    {"i", 0x20},  {"L", 0x52}, {"o", 0x78},
    {"Pp", 0x1F},  {"q", 0x2F},   {"r", 0x18},    {"U", 0x76},  {"u", 0x70}, {")]", 0x65},
    {"-", 0x08},   {"_", 0x40},   {"~", 0x01},
};

// Joins all rows and sorts them by code unit, so the result can be compared with the characters
// that the ascending scan over 0..0xFFFF collects. For example, " " sorts before "0DO" because a
// space (0x20) comes before the digits.
QString mappedCharacters()
{
    QString all;
    for (const MapRow &row : kCharacterMap)
        all += QLatin1String(row.characters);
    std::sort(all.begin(), all.end());
    return all;
}

// Lets the expected outlines be written as brace lists of points.
QPolygon polygon(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// A colour no digit pen or brush uses, so a pixel of this colour proves the digit left that spot
// to its parent.
const QColor kBackdropColour(Qt::magenta);

// A parent with a colour of its own that records the mouse moves reaching it.
class Backdrop : public QWidget
{
public:
    // The backdrop is the parent of the digit and counts any mouse move that reaches it.
    Backdrop()
    {
        // Tracking lets moves with no button held reach mouseMoveEvent too; without it, a count of
        // zero for a plain move would prove nothing about propagation.
        setMouseTracking(true);
        // Large enough to hold the digit at (10, 10) with size 57x81, which ends at (67, 91).
        resize(120, 120);
    }
    // Number of mouse moves the backdrop has received; the tests expect it to stay 0.
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kBackdropColour); }
};

// Counts the paint events of one widget without touching the widget.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets the paint event go on to the digit. The count rises when the event is
    // delivered, so repaint() is counted at once, while update() is only counted after the event
    // loop runs.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A digit shown on a backdrop, with its paint events counted.
struct Stage
{
    // The filter is installed before show, so the first paints are counted as well; each test
    // resets the count once the window is exposed.
    Stage()
    {
        digit->installEventFilter(&paints);
        backdrop.show();
    }
    // Returns false if the window was not shown within QTest's default wait; the callers check the
    // result before relying on paints.
    bool exposed() { return QTest::qWaitForWindowExposed(&backdrop); }

    // Declared before backdrop, so it is destroyed after it. The digit, a child of the backdrop,
    // is deleted while its filter object still exists.
    PaintCounter paints;
    Backdrop backdrop;
    // Owned by the backdrop through Qt's parent-child ownership, so Stage never deletes it
    // directly.
    TDigit *digit = new TDigit(&backdrop);
};

} // namespace

class TestDigit : public QObject
{
    Q_OBJECT

private slots:
    void constructionGivesSmallSlantedBlankDigit();
    void outlinesMatchPixelTables_data();
    void outlinesMatchPixelTables();
    void characterReplacesSegments_data();
    void characterReplacesSegments();
    void onlyMappedCharactersChangeSegments();
    void settersRepaintAtOnceOnlyOnChange_data();
    void settersRepaintAtOnceOnlyOnChange();
    void penAndBrushRepaintOnlyOnChange_data();
    void penAndBrushRepaintOnlyOnChange();
    void paintsLitAndUnlitSegmentsOverParent();
    void changeOnScreenMatchesAFreshPaint_data();
    void changeOnScreenMatchesAFreshPaint();
    void mouseMoveGoesToHandlerAndNeverToParent_data();
    void mouseMoveGoesToHandlerAndNeverToParent();
};

// A default-constructed digit is 18x30 with shift 2, shows a null character with no bars and no
// point, and has no mouse handler.
void TestDigit::constructionGivesSmallSlantedBlankDigit()
{
    const TDigit digit;
    QCOMPARE(digit.size(), QSize(18, 30));
    QCOMPARE(digit.Shift(), 2);
    QCOMPARE(digit.Value(), QChar());
    QCOMPARE(digit.Bars(), TBars(0));
    QCOMPARE(digit.dp(), false);
    QVERIFY(!digit.OnMouseMove());
}

// Each row gives a widget size, a shift and a bar, with the exact six-point outline expected for
// them. brPoint repeats two of its vertices, so it too has six points.
void TestDigit::outlinesMatchPixelTables_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("shift");
    QTest::addColumn<TBar>("bar");
    QTest::addColumn<QPolygon>("expected");

    const QSize readings(57, 81);
    QTest::newRow("57x81 brUp") << readings << 0 << TBar::brUp
                                << polygon({{8, 0}, {36, 0}, {39, 3}, {31, 11}, {13, 11}, {5, 3}});
    QTest::newRow("57x81 brLeftUp")
        << readings << 0 << TBar::brLeftUp
        << polygon({{3, 5}, {10, 14}, {10, 27}, {3, 35}, {0, 32}, {0, 8}});
    QTest::newRow("57x81 brRightUp")
        << readings << 0 << TBar::brRightUp
        << polygon({{41, 5}, {44, 8}, {44, 32}, {41, 35}, {34, 27}, {34, 14}});
    QTest::newRow("57x81 brMiddle")
        << readings << 0 << TBar::brMiddle
        << polygon({{10, 32}, {34, 32}, {39, 38}, {34, 43}, {10, 43}, {5, 38}});
    // 15 * ky lies just above 40.5 in single precision: row 41, not 40.
    QTest::newRow("57x81 brLeftDown")
        << readings << 0 << TBar::brLeftDown
        << polygon({{3, 41}, {10, 49}, {10, 65}, {3, 73}, {0, 70}, {0, 43}});
    QTest::newRow("57x81 brRightDown")
        << readings << 0 << TBar::brRightDown
        << polygon({{41, 41}, {44, 43}, {44, 70}, {41, 73}, {34, 65}, {34, 49}});
    QTest::newRow("57x81 brDown")
        << readings << 0 << TBar::brDown
        << polygon({{13, 68}, {31, 68}, {39, 76}, {36, 78}, {8, 78}, {5, 76}});
    QTest::newRow("57x81 brPoint")
        << readings << 0 << TBar::brPoint
        << polygon({{49, 68}, {54, 73}, {54, 73}, {49, 78}, {49, 78}, {44, 73}});
    // The same bar at another size and with shift 2, which checks both the scaling and the slant.
    QTest::newRow("18x30 slant 2 brUp")
        << QSize(18, 30) << 2 << TBar::brUp
        << polygon({{4, 0}, {12, 0}, {13, 1}, {10, 4}, {5, 4}, {3, 1}});
    // Scales of exactly 0.5 put points on halves, which go to the even neighbour.
    QTest::newRow("11x15 halves to even brUp")
        << QSize(11, 15) << 0 << TBar::brUp
        << polygon({{2, 0}, {7, 0}, {8, 0}, {6, 2}, {2, 2}, {1, 0}});
}

// The outline depends on both the size and the shift, so both are set before outline is asked for.
void TestDigit::outlinesMatchPixelTables()
{
    QFETCH(QSize, size);
    QFETCH(int, shift);
    QFETCH(TBar, bar);
    QFETCH(QPolygon, expected);

    TDigit digit;
    digit.resize(size);
    digit.SetShift(shift);
    QCOMPARE(digit.outline(bar), expected);
}

// One row per character, named after it; bars is an int so that it compares directly with
// int(Bars()).
void TestDigit::characterReplacesSegments_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("bars");

    for (const MapRow &row : kCharacterMap) {
        for (const char *c = row.characters; *c; ++c)
            QTest::addRow("'%c'", *c) << QChar::fromLatin1(*c) << int(row.bars);
    }
}

void TestDigit::characterReplacesSegments()
{
    QFETCH(QChar, character);
    QFETCH(int, bars);

    // Without dp the whole set is replaced, the point included.
    TDigit plain;
    // Starting with every bar lit shows that SetValue replaces the set instead of adding bars to
    // it.
    plain.SetBars(0xFF);
    plain.SetValue(character);
    QCOMPARE(int(plain.Bars()), bars);
    QCOMPARE(plain.Value(), character);

    TDigit pointed;
    pointed.setDp(true);
    pointed.SetValue(character);
    // With dp set, the point bar is added to the table's set; for example, '5' gives 0x6B with the
    // point mask added.
    QCOMPARE(int(pointed.Bars()), bars | barMask(TBar::brPoint));
    QCOMPARE(pointed.Value(), character);
}

void TestDigit::onlyMappedCharactersChangeSegments()
{
    constexpr TBars kBefore = 0x88; // middle bar and point
    TDigit digit;
    QString mapped;
    // Tries every UTF-16 code unit. A non-null character counts as mapped when SetValue keeps it
    // as Value. Any other character, including code 0, must leave the bars at kBefore and the
    // value null.
    for (int code = 0; code <= 0xFFFF; ++code) {
        const QChar character{char16_t(code)};
        digit.SetBars(kBefore);
        digit.SetValue(character);
        if (!character.isNull() && digit.Value() == character) {
            mapped += character;
            continue;
        }
        QVERIFY2(digit.Bars() == kBefore && digit.Value().isNull(),
                 qPrintable(QString::number(code, 16)));
    }
    // mapped is built in ascending order, so it equals the sorted table only if no character is
    // extra or missing.
    QCOMPARE(mapped, mappedCharacters());
}

// prepare runs before counting starts, and act runs while paints are counted. The last three
// columns are the expected paint count, bars and value after act.
void TestDigit::settersRepaintAtOnceOnlyOnChange_data()
{
    QTest::addColumn<Action>("prepare");
    QTest::addColumn<Action>("act");
    QTest::addColumn<int>("paints");
    QTest::addColumn<int>("bars");
    QTest::addColumn<QChar>("value");

    const Action none = [](TDigit &) {};
    const Action show5 = [](TDigit &d) { d.SetValue(u'5'); };
    const Action show7 = [](TDigit &d) { d.SetValue(u'7'); };

    QTest::newRow("same character") << show5 << show5 << 0 << 0x6B << QChar(u'5');
    QTest::newRow("same character after dp set")
        << show5 << Action([](TDigit &d) { d.setDp(true), d.SetValue(u'5'); }) << 0 << 0x6B
        << QChar(u'5');
    // setDp alone changes no bars and does not repaint; the point only appears with the next
    // SetValue.
    QTest::newRow("dp alone") << show5 << Action([](TDigit &d) { d.setDp(true); }) << 0 << 0x6B
                              << QChar(u'5');
    QTest::newRow("space with dp lights the point alone")
        << Action([](TDigit &d) { d.setDp(true); }) << Action([](TDigit &d) { d.SetValue(u' '); })
        << 1 << 0x80 << QChar(u' ');
    QTest::newRow("8 with dp lights everything")
        << Action([](TDigit &d) { d.SetValue(u'5'), d.setDp(true); })
        << Action([](TDigit &d) { d.SetValue(u'8'); }) << 1 << 0xFF << QChar(u'8');
    // '3' with dp gives 0x6D with 0x80 added, which is 0xED. The unmapped 'G' keeps those bars and
    // clears the value, yet still repaints once.
    QTest::newRow("unmapped character keeps a lit point")
        << Action([](TDigit &d) { d.setDp(true), d.SetValue(u'3'), d.setDp(false); })
        << Action([](TDigit &d) { d.SetValue(u'G'); }) << 1 << 0xED << QChar();
    // An unmapped character repaints each time, even though the bars stay as they were.
    QTest::newRow("unmapped character twice repaints twice")
        << Action([](TDigit &d) { d.SetValue(u'3'); })
        << Action([](TDigit &d) { d.SetValue(u'G'), d.SetValue(u'G'); }) << 2 << 0x6D << QChar();
    QTest::newRow("null character over null value")
        << Action([](TDigit &d) { d.SetBars(0x24); })
        << Action([](TDigit &d) { d.SetValue(QChar()); }) << 0 << 0x24 << QChar();
    // '7' gives 0x25. Setting a null character with dp set adds the point: 0x25 with 0x80 added is
    // 0xA5.
    QTest::newRow("null character after a character adds the point")
        << Action([](TDigit &d) { d.SetValue(u'7'), d.setDp(true); })
        << Action([](TDigit &d) { d.SetValue(QChar()); }) << 1 << 0xA5 << QChar();
    QTest::newRow("same bars keep the character")
        << show7 << Action([](TDigit &d) { d.SetBars(0x25); }) << 0 << 0x25 << QChar(u'7');
    QTest::newRow("new bars forget the character")
        << show7 << Action([](TDigit &d) { d.SetBars(0x01); }) << 1 << 0x01 << QChar();
    // SetBars dropped the character, so showing '7' again counts as a change and repaints.
    QTest::newRow("character shown before bars takes effect again")
        << Action([](TDigit &d) { d.SetValue(u'7'), d.SetBars(0x01); }) << show7 << 1 << 0x25
        << QChar(u'7');
    // 2 is the default shift, so setting it again changes nothing.
    QTest::newRow("same shift") << none << Action([](TDigit &d) { d.SetShift(2); }) << 0 << 0
                                << QChar();
    QTest::newRow("new shift") << none << Action([](TDigit &d) { d.SetShift(0); }) << 1 << 0
                               << QChar();
}

void TestDigit::settersRepaintAtOnceOnlyOnChange()
{
    QFETCH(Action, prepare);
    QFETCH(Action, act);
    QFETCH(int, paints);
    QFETCH(int, bars);
    QFETCH(QChar, value);

    Stage stage;
    // The digit must be on screen first; otherwise no repaint could be counted.
    QVERIFY(stage.exposed());
    prepare(*stage.digit);
    // Only the paints caused by act are counted.
    stage.paints.count = 0;
    act(*stage.digit);
    // Counted before the event loop runs: a deferred update would show up as 0.
    QCOMPARE(stage.paints.count, paints);
    QCOMPARE(int(stage.digit->Bars()), bars);
    QCOMPARE(stage.digit->Value(), value);
}

// Each row pairs a setter with the getter of the same colour, together with the colour a new digit
// starts with.
void TestDigit::penAndBrushRepaintOnlyOnChange_data()
{
    QTest::addColumn<SetColour>("set");
    QTest::addColumn<GetColour>("get");
    QTest::addColumn<QColor>("initial");

    QTest::newRow("OnPen") << SetColour([](TDigit &d, QColor c) { d.SetOnPen(QPen(c)); })
                           << GetColour([](const TDigit &d) { return d.OnPen().color(); })
                           << QColor(0, 0, 0);
    QTest::newRow("OffPen") << SetColour([](TDigit &d, QColor c) { d.SetOffPen(QPen(c)); })
                            << GetColour([](const TDigit &d) { return d.OffPen().color(); })
                            << QColor(0x80, 0x80, 0x80);
    QTest::newRow("OnBrush") << SetColour([](TDigit &d, QColor c) { d.SetOnBrush(QBrush(c)); })
                             << GetColour([](const TDigit &d) { return d.OnBrush().color(); })
                             << QColor(0x80, 0x80, 0x80);
    QTest::newRow("OffBrush") << SetColour([](TDigit &d, QColor c) { d.SetOffBrush(QBrush(c)); })
                              << GetColour([](const TDigit &d) { return d.OffBrush().color(); })
                              << QColor(0xC0, 0xC0, 0xC0);
}

void TestDigit::penAndBrushRepaintOnlyOnChange()
{
    QFETCH(SetColour, set);
    QFETCH(GetColour, get);
    QFETCH(QColor, initial);

    Stage stage;
    QVERIFY(stage.exposed());
    TDigit &digit = *stage.digit;
    // Confirms the default before it is used as the "unchanged" value.
    QCOMPARE(get(digit), initial);

    stage.paints.count = 0;
    set(digit, initial);
    QCOMPARE(stage.paints.count, 0);
    set(digit, Qt::red);
    QCOMPARE(stage.paints.count, 1);
    QCOMPARE(get(digit), QColor(Qt::red));
    set(digit, Qt::red);
    QCOMPARE(stage.paints.count, 1);
}

void TestDigit::paintsLitAndUnlitSegmentsOverParent()
{
    // Four distinct colours, so each checked pixel shows which pen or brush painted it.
    const QColor onPen(Qt::darkGreen), onBrush(Qt::green), offPen(Qt::yellow), offBrush(Qt::blue);
    Stage stage;
    TDigit &digit = *stage.digit;
    // 57x81 with shift 0 matches the outline table rows, so pixel positions can be read from it;
    // for example, x = 44 is the right edge of brRightUp between rows 8 and 32.
    digit.resize(57, 81);
    digit.SetShift(0);
    digit.SetOnPen(QPen(onPen));
    digit.SetOnBrush(QBrush(onBrush));
    digit.SetOffPen(QPen(offPen));
    digit.SetOffBrush(QBrush(offBrush));
    // The pixel checks below expect '1' to light brRightUp and to leave brUp and brMiddle unlit.
    digit.SetValue(u'1');
    QVERIFY(stage.exposed());

    // The grab is limited to the digit's rectangle, so image coordinates equal digit coordinates
    // and any unpainted pixel shows the backdrop colour.
    const QImage image = stage.backdrop.grab(digit.geometry()).toImage();
    QCOMPARE(image.pixelColor(39, 20), onBrush);         // inside brRightUp
    QCOMPARE(image.pixelColor(44, 20), onPen);           // right edge of brRightUp
    QCOMPARE(image.pixelColor(22, 38), offBrush);        // inside brMiddle
    QCOMPARE(image.pixelColor(22, 0), offPen);           // top edge of brUp
    // Row 22 lies between the bottom of brUp (y 11) and the top of brMiddle (y 32).
    QCOMPARE(image.pixelColor(22, 22), kBackdropColour); // between the bars
}

// The rows vary what a change must repaint: a pen stroke wider than one pixel reaches outside the
// bar outlines, and a translucent off brush lets the parent show through.
void TestDigit::changeOnScreenMatchesAFreshPaint_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<QColor>("offBrush");

    QTest::newRow("readings page") << QPen(QColor(0x00, 0x80, 0x00)) << QColor(0xF0, 0xF0, 0xF0);
    QPen wide(Qt::darkBlue, 5);
    wide.setJoinStyle(Qt::MiterJoin);
    QTest::newRow("wide mitred pen") << wide << QColor(Qt::yellow);
    QTest::newRow("translucent face") << QPen(Qt::black) << QColor(0, 0, 255, 96);
}

// What the window shows after the digit changed from "8." to "1" is what it shows when the digit
// showed "1" from the start: the repaint reached every pixel the change touched.
void TestDigit::changeOnScreenMatchesAFreshPaint()
{
    QFETCH(QPen, pen);
    QFETCH(QColor, offBrush);
    // `first` is painted with the window, `then` as a change once the window is on screen.
    const auto onScreen = [&](QChar first, const std::function<void(TDigit &)> &then) {
        Stage stage;
        TDigit &digit = *stage.digit;
        // The 10-pixel offset leaves a margin of backdrop around the digit inside the grabbed
        // window.
        digit.setGeometry(10, 10, 57, 81);
        digit.SetShift(0);
        digit.SetOnPen(pen);
        digit.SetOffPen(pen);
        digit.SetOnBrush(QBrush(Qt::green));
        digit.SetOffBrush(QBrush(offBrush));
        digit.SetValue(first);
        // A null image from either run makes the final comparison fail, or the isNull check
        // catches it.
        if (!stage.exposed())
            return QImage();
        then(digit);
        // Delivers any update still pending, so the grab shows the state after the change.
        QCoreApplication::processEvents();
        // The window's own pixels, as last painted; a grab of the widget would paint it anew.
        return stage.backdrop.screen()->grabWindow(stage.backdrop.winId()).toImage();
    };
    // '8' with dp lights every bar including the point; clearing dp and showing '1' must then wipe
    // all bars except those of '1'.
    const QImage changed = onScreen(u' ', [](TDigit &digit) {
        digit.setDp(true);
        digit.SetValue(u'8');
        digit.setDp(false);
        digit.SetValue(u'1');
    });
    const QImage fresh = onScreen(u'1', [](TDigit &) {});
    QVERIFY(!fresh.isNull());
    // Compares every pixel, the margin included, so a stale fragment anywhere in the window fails
    // the test.
    QCOMPARE(changed, fresh);
}

// Rows give whether a handler is set, the buttons and modifiers held, and the position in digit
// coordinates.
void TestDigit::mouseMoveGoesToHandlerAndNeverToParent_data()
{
    QTest::addColumn<bool>("handled");
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("plain move") << true << Qt::MouseButtons() << Qt::KeyboardModifiers()
                                << QPoint(3, 7);
    QTest::newRow("drag with keys")
        << true << Qt::MouseButtons(Qt::LeftButton | Qt::RightButton)
        << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)
        << QPoint(17, 29);
    QTest::newRow("no handler") << false << Qt::MouseButtons() << Qt::KeyboardModifiers()
                                << QPoint(5, 5);
}

void TestDigit::mouseMoveGoesToHandlerAndNeverToParent()
{
    QFETCH(bool, handled);
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, position);

    Stage stage;
    QVERIFY(stage.exposed());
    TDigit &digit = *stage.digit;
    // '4' sets 0x2E; the check below shows that a move leaves the bars alone.
    digit.SetValue(u'4');
    QList<QVariantList> calls;
    if (handled) {
        // The handler records its arguments. The sender is stored as void* so it can be compared
        // with the digit's address.
        digit.setOnMouseMove(
            [&](TDigit *sender, Qt::KeyboardModifiers m, Qt::MouseButtons b, int x, int y) {
                calls.append({QVariant::fromValue<void *>(sender), int(m), int(b), x, y});
            });
    }
    stage.paints.count = 0;

    // A synthetic move that causes no button change but has buttons held, with a matching global
    // position.
    QMouseEvent move(QEvent::MouseMove, position, digit.mapToGlobal(position), Qt::NoButton,
                     buttons, modifiers);
    // Sent straight to the digit. If the digit left the event ignored, Qt would pass it on to the
    // backdrop, whose count would then rise.
    QCoreApplication::sendEvent(&digit, &move);

    QCOMPARE(stage.backdrop.moves, 0);
    QCOMPARE(stage.paints.count, 0);
    // A move neither repaints the digit nor changes its bars, with or without a handler.
    QCOMPARE(int(digit.Bars()), 0x2E);
    if (handled) {
        const QVariantList expected{QVariant::fromValue<void *>(&digit), int(modifiers),
                                    int(buttons), position.x(), position.y()};
        // Exactly one call, with the digit as sender and the same modifiers, buttons and
        // coordinates.
        QCOMPARE(calls, QList<QVariantList>{expected});
    }
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestDigit)
#include "tst_digit.moc"
