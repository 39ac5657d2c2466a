#include "settingsform.h"

#include "ui_settingsform.h"

#include <QComboBox>

namespace {

constexpr int kLeftOfMainWindow = 170;
constexpr int kBelowMainWindow = 100;

} // namespace

TSettingForm::TSettingForm(QWidget *mainWindow, ApplyChoice apply, ListPorts listPorts)
    : QDialog(mainWindow)
    , m_ui(std::make_unique<Ui::TSettingForm>())
    , m_mainWindow(mainWindow)
    , m_apply(std::move(apply))
    , m_listPorts(std::move(listPorts))
{
    m_ui->setupUi(this);
    setFixedSize(size());
    // Placed beside the main window from the start (which has taken its stored position by now),
    // and again whenever it is shown.
    placeBesideMainWindow();
    connect(m_ui->Button1, &QPushButton::clicked, this, &TSettingForm::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TSettingForm::Button2Click);
}

TSettingForm::~TSettingForm() = default;

void TSettingForm::showSettings(const QString &portName, int baudIndex, int protocol)
{
    m_ui->ComboBox1->setCurrentText(portName);
    m_ui->ComboBox2->setCurrentIndex(baudIndex);
    m_ui->ComboBox3->setCurrentIndex(protocol);
    exec();
}

void TSettingForm::showEvent(QShowEvent *event)
{
    // The port list is read anew each time the dialog appears, so a newly plugged adapter shows.
    refreshPortList();
    placeBesideMainWindow();
    QDialog::showEvent(event);
}

void TSettingForm::refreshPortList()
{
    QStringList ports;
    try {
        ports = m_listPorts();
    } catch (const std::exception &) {
        // A list that cannot be read keeps the previous entries; no box, so no chain of boxes.
        return;
    }
    const QString typed = m_ui->ComboBox1->currentText();
    m_ui->ComboBox1->clear();
    m_ui->ComboBox1->addItems(ports);
    m_ui->ComboBox1->setCurrentText(typed);
}

void TSettingForm::placeBesideMainWindow()
{
    move(m_mainWindow->pos() + QPoint(kLeftOfMainWindow, kBelowMainWindow));
}

std::optional<int> TSettingForm::listedIndex(const QComboBox *box)
{
    const int index = box->findText(box->currentText(), Qt::MatchExactly);
    return index >= 0 ? std::optional<int>(index) : std::nullopt;
}

void TSettingForm::Button1Click()
{
    SettingsChoice choice;
    choice.portText = m_ui->ComboBox1->currentText();
    choice.portListed = listedIndex(m_ui->ComboBox1).has_value();
    choice.baudIndex = listedIndex(m_ui->ComboBox2);
    choice.protocol = listedIndex(m_ui->ComboBox3);
    if (m_apply(choice))
        accept();
}

void TSettingForm::Button2Click()
{
    reject();
}
