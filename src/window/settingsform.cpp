#include "settingsform.h"

#include "ui_settingsform.h"

#include "formscale.h"
#include "lineaddress.h"
#include "linetooltexts.h"
#include "middleelidedlineedit.h"
#include "networkportfields.h"
#include "windowtexts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

constexpr int kLeftOfMainWindow = 170;
constexpr int kBelowMainWindow = 100;

// Columns of the port list: the name it is opened by, then what tells the ports apart.
enum PortColumn { kNameColumn, kDescriptionColumn, kMakerColumn, kSerialColumn, kPortColumns };

QString portSummary(const PortEntry &port)
{
    QStringList parts{port.name};
    for (const QString &part : {port.description, port.manufacturer, port.serialNumber})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QLatin1Char('\n'));
}

} // namespace

TSettingForm::TSettingForm(QWidget *mainWindow, ApplyChoice apply, ListPorts listPorts)
    : QDialog(mainWindow)
    , m_ui(std::make_unique<Ui::TSettingForm>())
    , m_mainWindow(mainWindow)
    , m_apply(std::move(apply))
    , m_listPorts(std::move(listPorts))
{
    m_ui->setupUi(this);
    FormScale::scaleForm(*this);
    // Measured once scaled: the network fields add to it while they show.
    m_serialSize = size();
    m_buttonsTop = m_ui->Button1->y();
    setFixedSize(m_serialSize);
    // The list shows each port's description, maker and serial number beside its name; the field
    // keeps a long path readable by eliding its middle, the whole of it in the tooltip.
    m_ports = new QStandardItemModel(0, kPortColumns, this);
    auto *portView = new QTreeView(m_ui->ComboBox1);
    portView->setHeaderHidden(true);
    portView->setRootIsDecorated(false);
    portView->setAllColumnsShowFocus(true);
    portView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->ComboBox1->setLineEdit(new MiddleElidedLineEdit(m_ui->ComboBox1));
    m_ui->ComboBox1->setModel(m_ports);
    m_ui->ComboBox1->setView(portView);
    // Enter confirms the dialog as "Ок" does; it never adds the typed text to a list, where it
    // would count as chosen from it.
    for (QComboBox *box : {m_ui->ComboBox1, m_ui->ComboBox2, m_ui->ComboBox3})
        box->setInsertPolicy(QComboBox::NoInsert);
    // The list keeps its short names; the title's full ones tell what they stand for.
    m_ui->ComboBox3->setItemData(0, LineToolTexts::kNativeProtocol, Qt::ToolTipRole);
    m_ui->ComboBox3->setItemData(1, LineToolTexts::kModbusProtocol, Qt::ToolTipRole);
    connect(m_ui->ComboBox1, &QComboBox::currentTextChanged, this,
            &TSettingForm::describeChosenPort);
    // Below the protocol, above the buttons, which move down while it shows.
    m_network = new NetworkPortFields(this);
    m_network->setObjectName(QStringLiteral("NetworkPortFields"));
    // As wide as the fields above, or wider where its labels and fields need it: the dialog
    // then grows with it.
    m_network->setGeometry(m_ui->Label3->x(), m_ui->CheckBox1->y(),
                           std::max(m_ui->ComboBox3->geometry().right() - m_ui->Label3->x(),
                                    m_network->sizeHint().width()),
                           m_network->sizeHint().height());
    m_network->hide();
    connect(m_ui->ComboBox1, &QComboBox::currentTextChanged, this,
            &TSettingForm::showNetworkFields);
    connect(m_network, &NetworkPortFields::addressEdited, this, &TSettingForm::takeNetworkAddress);
    // Placed beside the main window from the start (which has taken its stored position by now),
    // and again whenever it is shown.
    placeBesideMainWindow();
    connect(m_ui->Button1, &QPushButton::clicked, this, &TSettingForm::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TSettingForm::Button2Click);
}

TSettingForm::~TSettingForm() = default;

void TSettingForm::showSettings(const QString &portName, const QString &configuredPort,
                                int baudIndex, int protocol, int replyTimeoutMs)
{
    m_configuredPort = configuredPort;
    m_network->setReplyTimeout(replyTimeoutMs);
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
    QList<PortEntry> ports;
    try {
        ports = m_listPorts();
    } catch (const std::exception &) {
        // A list that cannot be read keeps the previous entries; no box, so no chain of boxes.
        return;
    }
    const QString typed = m_ui->ComboBox1->currentText();
    showPorts(ports);
    m_ui->ComboBox1->setCurrentText(typed);
    describeChosenPort();
}

void TSettingForm::showPorts(const QList<PortEntry> &ports)
{
    m_ports->removeRows(0, m_ports->rowCount());
    for (const PortEntry &port : ports) {
        QList<QStandardItem *> row;
        for (const QString &text :
             {port.name, port.description, port.manufacturer, port.serialNumber})
            row.append(new QStandardItem(text));
        row[kNameColumn]->setToolTip(portSummary(port));
        m_ports->appendRow(row);
    }
    m_ports->appendRow(new QStandardItem(WindowTexts::networkPortEntry()));
    // The open list may be wider than the field, so that whole names and descriptions show.
    QAbstractItemView *view = m_ui->ComboBox1->view();
    int width = 0;
    for (int column = 0; column < kPortColumns; ++column)
        width += view->sizeHintForColumn(column);
    view->setMinimumWidth(width + view->frameWidth() * 2);
}

void TSettingForm::describeChosenPort()
{
    const QString text = m_ui->ComboBox1->currentText();
    const std::optional<int> index = listedIndex(m_ui->ComboBox1);
    m_ui->ComboBox1->setToolTip(index ? m_ports->item(*index, kNameColumn)->toolTip() : text);
    // A name typed by hand is used for this run only: said where it is typed.
    m_ui->PortNote->setVisible(!index && !text.isEmpty() && text != m_configuredPort &&
                               !networkPortChosen());
}

bool TSettingForm::networkPortChosen() const
{
    const QString text = m_ui->ComboBox1->currentText();
    return text == WindowTexts::networkPortEntry() || lineAddress(text).isNetwork();
}

void TSettingForm::showNetworkFields()
{
    const bool network = networkPortChosen();
    // A name the fields made themselves is not read back into them while being typed.
    const QString text = m_ui->ComboBox1->currentText();
    if (text != m_network->portName())
        m_network->showAddress(text);
    m_network->setVisible(network);
    const bool serverSpeed = network && m_network->speedIsServers();
    m_ui->ComboBox2->setEnabled(!serverSpeed);
    m_ui->ComboBox2->setToolTip(serverSpeed ? WindowTexts::serverSpeedHint() : QString());
    const int extra = network ? m_network->height() : 0;
    for (QPushButton *button : {m_ui->Button1, m_ui->Button2})
        button->move(button->x(), m_buttonsTop + extra);
    const int margin = m_serialSize.width() - m_ui->ComboBox3->geometry().right();
    const int wider = network ? m_network->geometry().right() + margin - m_serialSize.width() : 0;
    setFixedSize(m_serialSize + QSize(std::max(0, wider), extra));
    // Grown, it may reach past the screen's edge.
    if (isVisible())
        FormScale::keepWithinScreen(*this);
}

void TSettingForm::takeNetworkAddress()
{
    // The field follows the fields; its own change then shows them again, unchanged.
    m_ui->ComboBox1->setCurrentText(m_network->portName());
}

void TSettingForm::placeBesideMainWindow()
{
    move(m_mainWindow->pos() + QPoint(kLeftOfMainWindow, kBelowMainWindow));
    // Beside a main window at the screen's edge it would be partly off the screen.
    FormScale::keepWithinScreen(*this);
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
    if (networkPortChosen()) {
        // Offered in the list as its entry: kept as the configured port like any listed one. An
        // address typed wrong stays as typed, so that its open says what is wrong with it.
        if (lineAddress(choice.portText).kind != LineAddress::Kind::Invalid)
            choice.portText = m_network->portName();
        choice.portListed = true;
        choice.replyTimeoutMs = m_network->replyTimeout();
    }
    choice.baudIndex = listedIndex(m_ui->ComboBox2);
    choice.protocol = listedIndex(m_ui->ComboBox3);
    if (m_apply(choice))
        accept();
}

void TSettingForm::Button2Click()
{
    reject();
}
