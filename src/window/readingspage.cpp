#include "readingspage.h"

#include "numberinput.h"
#include "readingscsv.h"
#include "readingsrecorder.h"

#include "digit.h"
#include "exchangeengine.h"
#include "exchangeview.h"
#include "formscale.h"
#include "ui_readingspage.h"
#include "windowtexts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QColor kLitColour(0x00, 0x80, 0x00);
// The display keeps its own light face whatever the system's palette: the unlit segments are
// drawn in it with white outlines, which only read as faint shapes on a light face.
const QColor kFaceColour(0xF0, 0xF0, 0xF0);

// Ten times the power of ten that puts the last shown digit in the units place, by code 0..3;
// every code above 3 scales like 3.
constexpr std::array<double, kReadingPositions> kScaleFactors = {10000.0, 1000.0, 100.0, 10.0};

// Tenths of the last shown digit from 99 995 up show 9999; capping here keeps the conversion to
// int in range for any reading.
constexpr double kTenthsCap = 99999.0;
constexpr int kLargestShown = 9999;

constexpr ReadingFace kBlankFace{u' ', {u' ', u' ', u' ', u' '}, {}};
constexpr ReadingFace kNotANumberFace{u' ', {u'-', u'-', u'-', u'-'}, {}};

void setUpDigit(TDigit &digit)
{
    digit.SetOnPen(QPen(kLitColour));
    digit.SetOnBrush(QBrush(kLitColour));
    digit.SetOffPen(QPen(Qt::white));
    digit.SetOffBrush(QBrush(kFaceColour));
    digit.SetShift(0);
    digit.SetValue(u' ');
}

// Widens a control to the left, its right edge kept, by what its text needs beyond the designed
// width: the layout is in pixels, the system's font may be wider than the one it was drawn for.
constexpr int kButtonGap = 2;

void growLeftToFit(QWidget &control)
{
    const int missing = control.sizeHint().width() - control.width();
    if (missing > 0)
        control.setGeometry(control.geometry().adjusted(-missing, 0, 0, 0));
}

} // namespace

ReadingFace readingFace(double value, uint8_t decimalCode)
{
    if (!std::isfinite(value))
        return kNotANumberFace;

    ReadingFace face = kBlankFace;
    if (value < 0)
        face.sign = u'-';
    const double scale = kScaleFactors[std::min<int>(decimalCode, kReadingPositions - 1)];
    // One digit more than is shown; it decides the rounding, the ones after it are dropped.
    const int tenths = int(std::min(std::trunc(std::abs(value) * scale), kTenthsCap));
    const int rounded = tenths / 10 + (tenths % 10 >= 5 ? 1 : 0);
    const int shown = std::min(rounded, kLargestShown);
    face.overflow = rounded > kLargestShown;
    const QString digits = QString::number(shown).rightJustified(kReadingPositions, u'0');

    bool leadingZero = true;
    for (int i = 0; i < kReadingPositions; ++i) {
        leadingZero = leadingZero && digits[i] == u'0';
        // Zeros before the point are blank; the digit carrying the point always shows.
        face.digits[i] = leadingZero && i < decimalCode ? u' ' : digits[i];
        face.points[i] = i == decimalCode;
    }
    return face;
}

ReadingsPage::ReadingsPage(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ReadingsPage>())
{
    m_ui->setupUi(this);
    FormScale::scaleForm(*this);
    m_rows = {{
        {m_ui->Digit5,
         {m_ui->Digit1, m_ui->Digit3, m_ui->Digit4, m_ui->Digit2},
         m_ui->Label1,
         m_ui->CheckBox1,
         m_ui->Overflow1},
        {m_ui->Digit10,
         {m_ui->Digit6, m_ui->Digit8, m_ui->Digit9, m_ui->Digit7},
         m_ui->Label2,
         m_ui->CheckBox2,
         m_ui->Overflow2},
        {m_ui->Digit15,
         {m_ui->Digit11, m_ui->Digit13, m_ui->Digit14, m_ui->Digit12},
         m_ui->Label3,
         m_ui->CheckBox3,
         m_ui->Overflow3},
    }};
    for (QFrame *panel : {m_ui->Panel1, m_ui->Panel2, m_ui->Panel3}) {
        QPalette face = panel->palette();
        face.setColor(QPalette::Window, kFaceColour);
        face.setColor(QPalette::Light, Qt::white);
        face.setColor(QPalette::Dark, kFaceColour.darker(160));
        panel->setPalette(face);
        panel->setAutoFillBackground(true);
    }
    for (Row &row : m_rows) {
        setUpDigit(*row.sign);
        for (TDigit *digit : row.digits)
            setUpDigit(*digit);
        row.unit->adjustSize();
        row.overflow->hide();
    }
    growLeftToFit(*m_ui->BitBtn1);
    growLeftToFit(*m_ui->Label4);
    // The log and trend buttons give way to the start button where its text grew over them.
    const int room = m_ui->BitBtn1->x() - kButtonGap - m_ui->logButton->x();
    for (QWidget *button : {m_ui->logButton, m_ui->trendButton})
        button->resize(std::min(button->width(), room), button->height());
    m_recorder =
        new ReadingsRecorder(*m_ui->logButton, *m_ui->trendButton, *m_ui->logFileLabel, *this);
}

ReadingsPage::~ReadingsPage() = default;

void ReadingsPage::attach(ExchangeEngine &engine, StatusView &status)
{
    m_engine = &engine;
    m_status = &status;
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &ReadingsPage::BitBtn1Click);
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &ReadingsPage::BitBtn2Click);
}

void ReadingsPage::BitBtn1Click()
{
    m_engine->operatorRequest([this] { startReadings(); });
}

void ReadingsPage::startReadings()
{
    std::array<bool, kParameterCount> ticked{};
    std::transform(m_rows.begin(), m_rows.end(), ticked.begin(),
                   [](const Row &row) { return row.ticked->isChecked(); });
    // Without a parameter the cycle would have nothing to poll.
    if (std::none_of(ticked.begin(), ticked.end(), [](bool on) { return on; })) {
        m_status->ShowStatus(WindowTexts::noParameterTicked());
        return;
    }
    m_engine->startReadings(ticked);
}

void ReadingsPage::BitBtn2Click()
{
    m_engine->guarded([this] { m_engine->stopReadings(); });
}

ReadingsPage::Row *ReadingsPage::row(int param)
{
    if (param < 1 || param > kParameterCount)
        return nullptr;
    return &m_rows[param - 1];
}

void ReadingsPage::ShowReading(int param, uint8_t decimalCode, double value)
{
    if (Row *shown = row(param)) {
        const ReadingFace face = readingFace(value, decimalCode);
        draw(*shown, face);
        showOverflow(*shown, face.overflow, value);
        // The point at position d leaves 3 - d digits after it.
        const int decimals = std::max(0, kReadingPositions - 1 - int(decimalCode));
        m_recorder->take(param, value, {shown->unit->text(), decimals}, face.overflow);
    }
}

void ReadingsPage::ClearReading(int param)
{
    if (Row *cleared = row(param)) {
        setUnitText(*cleared, QString());
        draw(*cleared, kBlankFace);
        showOverflow(*cleared, false, 0);
    }
}

void ReadingsPage::showUnit(int param, const QString &unit)
{
    if (Row *labelled = row(param))
        setUnitText(*labelled, unit);
}

void ReadingsPage::draw(Row &row, const ReadingFace &face)
{
    // A digit takes its point only with a new character, so the points go first.
    for (int i = 0; i < kReadingPositions; ++i)
        row.digits[i]->setDp(face.points[i]);
    row.sign->SetValue(face.sign);
    for (int i = 0; i < kReadingPositions; ++i)
        row.digits[i]->SetValue(face.digits[i]);
}

void ReadingsPage::showOverflow(Row &row, bool overflow, double value)
{
    row.overflow->setVisible(overflow);
    // The whole reading, since the digits cannot give it.
    row.overflow->setToolTip(overflow ? WindowTexts::overflowHint().arg(valueText(value))
                                      : QString());
}

void ReadingsPage::setUnitText(Row &row, const QString &text)
{
    row.unit->setText(text);
    row.unit->adjustSize();
}

void ReadingsPage::setPollPause(int milliseconds)
{
    m_ui->Edit1->setText(QString::number(milliseconds));
}

QString ReadingsPage::pollPauseText() const
{
    return m_ui->Edit1->text();
}

int ReadingsPage::pollingInterval() const
{
    const std::optional<int> interval = toInteger(m_ui->Edit1->text());
    return interval && *interval >= 0 ? *interval : ExchangeEngine::kDefaultPollIntervalMs;
}
