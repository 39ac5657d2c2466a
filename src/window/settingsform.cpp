#include "settingsform.h"

#include "ui_settingsform.h"

#include "formscale.h"
#include "middleelidedlineedit.h"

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
    setFixedSize(size());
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
    connect(m_ui->ComboBox1, &QComboBox::currentTextChanged, this,
            &TSettingForm::describeChosenPort);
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
    // The open list may be wider than the field, so that whole names and descriptions show.
    QAbstractItemView *view = m_ui->ComboBox1->view();
    int width = 0;
    for (int column = 0; column < kPortColumns; ++column)
        width += view->sizeHintForColumn(column);
    view->setMinimumWidth(width + view->frameWidth() * 2);
}

void TSettingForm::describeChosenPort()
{
    const int index = m_ui->ComboBox1->findText(m_ui->ComboBox1->currentText(), Qt::MatchExactly);
    m_ui->ComboBox1->setToolTip(index >= 0 ? m_ports->item(index, kNameColumn)->toolTip()
                                           : m_ui->ComboBox1->currentText());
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
