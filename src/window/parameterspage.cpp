/*
 * Runs the parameters page: each button handler reads its controls, builds a payload and sends one
 * request through the exchange engine, and the reply side fills the controls through the show
 * functions. attach must come before any click, because wire connects the buttons and every
 * handler uses m_engine and m_status. A parse error thrown inside a handler stops it before its
 * send call, so nothing half-read goes out. Scale text is filtered while typed; setpoint and
 * factory number are checked here before sending.
 */
#include "parameterspage.h"

#include "appconfig.h"
#include "exchangeengine.h"
#include "formscale.h"
#include "linelender.h"
#include "linetooltexts.h"
#include "numberinput.h"
#include "profiledialog.h"
#include "replymemo.h"
#include "requestpayload.h"
#include "ui_parameterspage.h"
#include "units.h"
#include "windowtexts.h"

#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace {

constexpr int kFactoryNumberLength = 6;
constexpr int kYearDigits = 2;
// A scale without a point is read as if the point followed its fourth digit.
constexpr int kPointlessPosition = 5;
// Replies are appended to the diagnostic memo for as long as the program polls.
constexpr int kMemoLines = 2000;

// Digits before the point minus one, taken from where the operator put the first point.
uint8_t decimalCode(const QString &scale)
{
    const int position = scale.indexOf(u'.') + 1;
    // Examples: "1.234" has its point at index 1, position 2, code 0; "123.4" gives position 4,
    // code 2; "1234" has no point, so position 5 and code 3.
    return uint8_t((position == 0 ? kPointlessPosition : position) - 2);
}

} // namespace

ParametersPage::ParametersPage(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ParametersPage>())
{
    m_ui->setupUi(this);
    FormScale::scaleForm(*this);
    m_ui->ei1->addItems(unitNames());
    // Left unselected, so BitBtn8 refuses to send until the operator picks a unit.
    m_ui->ei1->setCurrentIndex(-1);
    // The device's interfaces take the same speeds as the port, coded from 1 in the same order.
    for (QComboBox *speeds : {m_ui->ComboBox2, m_ui->ComboBox3}) {
        speeds->addItems(lineSpeedTexts());
        // Blank until chosen; sendSpeed sends nothing for an empty text.
        speeds->setCurrentIndex(-1);
    }
    // The memo keeps at most kMemoLines of appended replies.
    m_memo = std::make_unique<ReplyMemo>(*m_ui->Memo1, kMemoLines);
}

ParametersPage::~ParametersPage() = default;

void ParametersPage::attach(ExchangeEngine &engine, StatusView &status)
{
    // Both pointers are stored before wire connects the buttons whose handlers use them.
    m_engine = &engine;
    m_status = &status;
    wire();
}

void ParametersPage::attachProfiles(LineLender &lender)
{
    m_lender = &lender;
    m_ui->SaveProfileButton->setText(LineToolTexts::saveProfile());
    m_ui->SaveProfileButton->setToolTip(LineToolTexts::saveProfileHint());
    m_ui->LoadProfileButton->setText(LineToolTexts::loadProfile());
    m_ui->LoadProfileButton->setToolTip(LineToolTexts::loadProfileHint());
    connect(m_ui->SaveProfileButton, &QPushButton::clicked, this,
            [this] { ProfileDialog::saveDevice(*m_lender, this); });
    connect(m_ui->LoadProfileButton, &QPushButton::clicked, this,
            [this] { ProfileDialog::loadIntoDevice(*m_lender, this); });
}

void ParametersPage::wire()
{
    using Handler = void (ParametersPage::*)();
    // One row per button, pairing it with the member function that builds and sends its request.
    const std::pair<QAbstractButton *, Handler> clicks[] = {
        {m_ui->BitBtn3, &ParametersPage::BitBtn3Click},
        {m_ui->BitBtn4, &ParametersPage::BitBtn4Click},
        {m_ui->BitBtn5, &ParametersPage::BitBtn5Click},
        {m_ui->BitBtn6, &ParametersPage::BitBtn6Click},
        {m_ui->BitBtn7, &ParametersPage::BitBtn7Click},
        {m_ui->BitBtn8, &ParametersPage::BitBtn8Click},
        {m_ui->BitBtn9, &ParametersPage::BitBtn9Click},
        {m_ui->BitBtn10, &ParametersPage::BitBtn10Click},
        {m_ui->BitBtn11, &ParametersPage::BitBtn11Click},
        {m_ui->BitBtn12, &ParametersPage::BitBtn12Click},
        {m_ui->BitBtn13, &ParametersPage::BitBtn13Click},
        {m_ui->BitBtn14, &ParametersPage::BitBtn14Click},
        {m_ui->BitBtn15, &ParametersPage::BitBtn15Click},
        {m_ui->BitBtn16, &ParametersPage::BitBtn16Click},
        {m_ui->BitBtn17, &ParametersPage::BitBtn17Click},
        {m_ui->BitBtn18, &ParametersPage::BitBtn18Click},
        {m_ui->BitBtn19, &ParametersPage::BitBtn19Click},
        {m_ui->BitBtn20, &ParametersPage::BitBtn20Click},
        {m_ui->BitBtn25, &ParametersPage::BitBtn25Click},
        {m_ui->BitBtn26, &ParametersPage::BitBtn26Click},
        {m_ui->Button1, &ParametersPage::Button1Click},
        {m_ui->Button2, &ParametersPage::Button2Click},
        {m_ui->Button3, &ParametersPage::Button3Click},
    };
    for (const auto &[button, handler] : clicks) {
        // The init-capture copies the member pointer into each lambda, since the loop's binding
        // ends with its iteration; the click runs the handler through operatorRequest.
        connect(button, &QAbstractButton::clicked, this, [this, handler = handler] {
            m_engine->operatorRequest([&] { (this->*handler)(); });
        });
    }
    // Key presses in the scale edit go through eventFilter to Edit7KeyPress first.
    m_ui->Edit7->installEventFilter(this);
}

bool ParametersPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Edit7 && event->type() == QEvent::KeyPress)
        return !Edit7KeyPress(static_cast<QKeyEvent *>(event)->text());
    return QWidget::eventFilter(watched, event);
}

bool ParametersPage::Edit7KeyPress(const QString &typed)
{
    // Keys that type nothing (arrows, backspace, shortcuts) keep their usual work.
    if (typed.isEmpty() || !typed.front().isPrint())
        return true;
    // Digits and points only: "1.5" passes, while "-" or "," never reaches the edit.
    return std::all_of(typed.begin(), typed.end(),
                       [](QChar ch) { return (ch >= u'0' && ch <= u'9') || ch == u'.'; });
}

void ParametersPage::applyProtocol(bool modbus)
{
    // Neither branch undoes the other: false does not hide BitBtn19 and true does not disable
    // BitBtn13 and BitBtn14; BitBtn20 is hidden either way.
    if (modbus) {
        m_ui->BitBtn19->show();
    } else {
        m_ui->BitBtn13->setEnabled(true);
        m_ui->BitBtn14->setEnabled(true);
    }
    m_ui->BitBtn20->hide();
}

void ParametersPage::selectFirstAnalogLevel()
{
    m_ui->ComboBox1->setCurrentIndex(0);
}

void ParametersPage::showAddress(const QString &address)
{
    m_ui->Edit2->setText(address);
}

void ParametersPage::showBrightness(int position)
{
    m_ui->TrackBar1->setValue(position);
}

void ParametersPage::showParameter(int unitIndex, const QString &scale)
{
    m_ui->ei1->setCurrentIndex(unitIndex);
    m_ui->Edit7->setText(scale);
}

void ParametersPage::showInfo(const QString &text)
{
    m_ui->Edit9->setText(text);
}

void ParametersPage::showFactoryNumber(const QString &number, const QString &year,
                                       const QString &parameterCount)
{
    m_ui->Edit3->setText(number);
    m_ui->Edit4->setText(year);
    m_ui->Edit5->setText(parameterCount);
}

// Any value of which other than 1 fills the second setpoint edit.
void ParametersPage::showSetpoint(int which, const QString &percent)
{
    (which == 1 ? m_ui->Edit11 : m_ui->Edit12)->setText(percent);
}

void ParametersPage::showAnalogLevel(int index)
{
    m_ui->ComboBox1->setCurrentIndex(index);
}

void ParametersPage::appendMemo(const QStringList &lines)
{
    m_memo->append(lines);
}

void ParametersPage::send(TListComand command, const std::vector<uint8_t> &bytes)
{
    m_engine->request(command, bytes);
}

void ParametersPage::refuse(const QString &text)
{
    // The same text goes both to the error display and to the status line.
    m_status->ShowError(text);
    m_status->ShowStatus(text);
}

void ParametersPage::sendSetpoint(TListComand command, const QLineEdit *edit)
{
    // A text that is no integer throws here, before the range check.
    const int percent = parseInteger(edit->text());
    using RequestPayload::kSetpointLimit;
    // With a limit of L, both -L and L are sent and L + 1 is refused.
    if (percent < -kSetpointLimit || percent > kSetpointLimit) {
        refuse(WindowTexts::setpointInvalid());
        return;
    }
    send(command, RequestPayload::setpoint(percent));
}

// Sends the list index of the chosen speed; an empty text, meaning nothing chosen yet, sends
// nothing.
void ParametersPage::sendSpeed(TListComand command, const QComboBox *speeds)
{
    // A text that is no entry of the list goes out as code 0.
    if (!speeds->currentText().isEmpty())
        send(command, RequestPayload::speed(speeds->findText(speeds->currentText())));
}

void ParametersPage::BitBtn3Click()
{
    send(TListComand::GetAdr);
}

void ParametersPage::BitBtn4Click()
{
    // The typed address goes out as two bytes.
    send(TListComand::SetAdr, RequestPayload::twoBytes(parseInteger(m_ui->Edit2->text())));
}

void ParametersPage::BitBtn5Click()
{
    send(TListComand::GetYear);
}

void ParametersPage::BitBtn6Click()
{
    // SetYear carries no payload.
    send(TListComand::SetYear);
}

void ParametersPage::BitBtn7Click()
{
    // The parameter number comes from Edit8 and goes out as a single byte.
    send(TListComand::GetPar, {lowByte(parseInteger(m_ui->Edit8->text()))});
}

void ParametersPage::BitBtn8Click()
{
    // Unit first, then scale, then parameter number, so a missing unit is reported before any text
    // is parsed.
    const int unitIndex = m_ui->ei1->currentIndex();
    if (unitIndex < 0) {
        m_status->ShowError(WindowTexts::unitNotSelected());
        return;
    }
    const QString scaleText = m_ui->Edit7->text();
    // Unit codes start at 1 while list indices start at 0; the scale gives both the value and,
    // through decimalCode, where its point sits.
    const ParameterSetting setting{float(parseNumber(scaleText)), unitIndex + 1,
                                   decimalCode(scaleText)};
    const int param = parseInteger(m_ui->Edit8->text());
    send(TListComand::SetPar, RequestPayload::parameter(param, setting));
}

void ParametersPage::BitBtn9Click()
{
    send(TListComand::GetBright);
}

void ParametersPage::BitBtn10Click()
{
    // The slider position goes out as one byte.
    send(TListComand::SetBright, {uint8_t(m_ui->TrackBar1->value())});
}

void ParametersPage::BitBtn11Click()
{
    send(TListComand::GetInfo);
}

void ParametersPage::BitBtn12Click()
{
    send(TListComand::SetInfo, RequestPayload::info(m_ui->Edit9->text()));
}

void ParametersPage::BitBtn13Click()
{
    send(TListComand::GetUst2);
}

void ParametersPage::BitBtn14Click()
{
    sendSetpoint(TListComand::SetUst2, m_ui->Edit12);
}

void ParametersPage::BitBtn15Click()
{
    send(TListComand::GetUst1);
}

void ParametersPage::BitBtn16Click()
{
    sendSetpoint(TListComand::SetUst1, m_ui->Edit11);
}

void ParametersPage::BitBtn17Click()
{
    send(TListComand::GetMode);
}

void ParametersPage::BitBtn18Click()
{
    send(TListComand::SetMode, {uint8_t(m_ui->ComboBox1->currentIndex())});
}

void ParametersPage::BitBtn19Click()
{
    const QString number = m_ui->Edit3->text();
    // Only six characters pass: the first kYearDigits are the year and the remaining four the
    // serial, so "231234" becomes year 23 and serial 1234.
    if (number.size() != kFactoryNumberLength) {
        refuse(WindowTexts::factoryNumberInvalid());
        return;
    }
    // Both parts are read before anything changes, so a bad text leaves the exchange as it was.
    const int year = parseInteger(number.left(kYearDigits));
    const int serial = parseInteger(number.mid(kYearDigits));
    m_engine->writeFactoryNumber(year, serial);
}

void ParametersPage::BitBtn20Click()
{
    // The typed year minus kCentury is sent as two bytes.
    send(TListComand::SetYearMB,
         RequestPayload::twoBytes(parseInteger(m_ui->Edit4->text()) - RequestPayload::kCentury));
}

void ParametersPage::BitBtn25Click()
{
    sendSpeed(TListComand::SetSpeed, m_ui->ComboBox2);
}

void ParametersPage::BitBtn26Click()
{
    sendSpeed(TListComand::SetSpeed2, m_ui->ComboBox3);
}

void ParametersPage::Button1Click()
{
    // Sends the same request as BitBtn17.
    send(TListComand::GetMode);
}

void ParametersPage::Button2Click()
{
    // Mode 1 is sent here and mode 0 by Button3, without reading any control.
    send(TListComand::SetMode, {1});
}

void ParametersPage::Button3Click()
{
    send(TListComand::SetMode, {0});
}
