#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "commissioningdialog.h"
#include "exchangeengine.h"
#include "exchangetexts.h"
#include "formscale.h"
#include "lineaddress.h"
#include "linelender.h"
#include "linemonitor.h"
#include "linetooltexts.h"
#include "manualwindow.h"
#include "middleelidedlabel.h"
#include "monitortexts.h"
#include "numberinput.h"
#include "parameterspage.h"
#include "portlist.h"
#include "portopening.h"
#include "portwatcher.h"
#include "programinfo.h"
#include "readingspage.h"
#include "scandialog.h"
#include "serialport.h"
#include "settingsform.h"
#include "updateservice.h"
#include "windowplacement.h"
#include "windowtexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>

namespace {

// The operator waits with a busy cursor (a server may take its 3 s to answer); the error, if
// any, comes after.
std::optional<QString> openWhileOperatorWaits(SerialPort &port)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        port.Open();
    } catch (const PortError &error) {
        return error.text();
    }
    return std::nullopt;
}

constexpr int kNarrowAddressGroup = 122;
// The port's field; a longer name gives way in its middle.
constexpr int kPortFieldWidth = 150;
constexpr int kWideAddressGroup = 200;

// The E key whatever the keyboard layout: its key code, the Windows virtual key, or (elsewhere)
// the physical key's scan code.
bool isKeyE(const QKeyEvent *key)
{
#ifdef Q_OS_WIN
    constexpr quint32 kVirtualKeyE = 69;
    return key->key() == Qt::Key_E || key->nativeVirtualKey() == kVirtualKeyE;
#else
    constexpr quint32 kScanCodeE = 26;
    return key->key() == Qt::Key_E || key->nativeScanCode() == kScanCodeE;
#endif
}

// The system's ports are listed only for a configuration that names none: listing them takes
// longer than all the rest of the start.
AppConfig withPort(AppConfig config)
{
    if (config.portName.isEmpty())
        config.portName = defaultPortName();
    return config;
}

} // namespace

Tz::Tz(const QString &configPath, QWidget *parent)
    : Tz(configPath, loadConfig(configPath, QString()), parent)
{}

Tz::Tz(const QString &configPath, const AppConfig &config, QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::Tz>())
    , m_configPath(configPath)
    , m_config(withPort(config))
    , m_port(new SerialPort(this))
    , m_portWatcher(new PortWatcher(*m_port, this))
    , m_opening(new PortOpening(*m_port, this))
    , m_parameters(new ParametersPage)
    , m_readings(new ReadingsPage)
    , m_statusPanel(new MiddleElidedLabel)
{
    m_ui->setupUi(this);
    FormScale::scaleForm(*this);
    m_port->setObjectName(QStringLiteral("ComPort"));
    m_ui->PageControl1->addTab(m_parameters, QString());
    m_ui->PageControl1->addTab(m_readings, QString());
    m_ui->PageControl1->tabBar()->hide();
    // The tab widget would pass the focus on to its hidden tab bar and keep Tab from reaching
    // the page's fields.
    m_ui->PageControl1->setFocusPolicy(Qt::NoFocus);
    m_ui->PageControl1->setCurrentWidget(m_parameters);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // The status line is the texts' alone, all of its width: the port in use and the line's tools
    // are up in the menu's row. A status longer than the line still gives way in its middle; the
    // whole of it is the tool tip then, and a note in the monitor.
    m_ui->StatusBar1->addWidget(m_statusPanel, 1);
    m_ui->StatusBar1->setSizeGripEnabled(false);
    addToolsMenu();
    // Once the pages and the status line are in: the form's size is theirs.
    FormScale::scrollSideways(*m_ui->ToolBar1);
    FormScale::scrollWithinScreen(*this, *m_ui->PageControl1);
    move(fittedWindowPosition({m_config.left, m_config.top}, size()));

    m_statusTimer.setObjectName(QStringLiteral("StatusTimer"));
    m_statusTimer.setInterval(kStatusLifeMs);
    // A coarse timer may fire up to 5 % early; a status text lives the full 5 seconds.
    m_statusTimer.setTimerType(Qt::PreciseTimer);
    m_statusTimer.start();
    m_updateTimer.setObjectName(QStringLiteral("UpdateTimer"));
    m_updateTimer.setInterval(kUpdateMirrorMs);
    m_updateTimer.start();

    m_update = std::make_unique<UpdateService>(m_config.update);
    m_settingForm = new TSettingForm(
        this, [this](const SettingsChoice &choice) { return applySettings(choice); },
        &systemPortEntries);
    wire();
}

Tz::~Tz()
{
    // The address field reports losing the focus while the window's parts are being destroyed.
    m_ui->EditAdr->disconnect(this);
    // The worker and the interpreter use the port and the pages: they go first, after the line's
    // lender and the monitor that watches the engine's trace.
    m_lender.reset();
    m_monitor.reset();
    m_engine.reset();
}

void Tz::setPortList(std::function<QList<PortEntry>()> listPorts)
{
    m_settingForm->setPortList(std::move(listPorts));
}

const ExchangeData &Tz::exchangeData() const
{
    return m_engine->data();
}

void Tz::wire()
{
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, &Tz::ToolButton1Click);
    connect(m_ui->ToolButton2, &QToolButton::clicked, this, &Tz::ToolButton2Click);
    connect(m_ui->ToolButton3, &QToolButton::clicked, this, &Tz::ToolButton3Click);
    connect(m_ui->EditAdr, &QLineEdit::editingFinished, this, &Tz::EditAdrExit);
    connect(m_ui->BitBtn21, &QToolButton::clicked, this, &Tz::BitBtn21Click);
    connect(m_ui->ToolButton4, &QToolButton::clicked, this, &Tz::showManual);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &Tz::showManual);
    connect(m_ui->BitBtn22, &QToolButton::clicked, this, &Tz::BitBtn22Click);
    connect(m_ui->BitBtn23, &QPushButton::clicked, this, &Tz::BitBtn23Click);
    connect(m_ui->BitBtn24, &QToolButton::clicked, this, &Tz::BitBtn24Click);
    connect(&m_statusTimer, &QTimer::timeout, this, &Tz::StatusTimerTimer);
    connect(&m_updateTimer, &QTimer::timeout, this, &Tz::UpdateTimerTimer);
    connect(m_portWatcher, &PortWatcher::stillAway, this, &Tz::ShowStatus);
    connect(m_portWatcher, &PortWatcher::portBack, this, &Tz::ShowStatus);
    connect(m_portWatcher, &PortWatcher::portBack, this, &Tz::closeLossBox);
    connect(m_opening, &PortOpening::connecting, this, &Tz::ShowStatus);
    connect(m_opening, &PortOpening::failed, this, &Tz::ShowError);
    // Esc presses the protocol-panel button while it shows, like a dialog's cancel button.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_ui->BitBtn22->isVisible())
            m_ui->BitBtn22->click();
    });
}

bool Tz::event(QEvent *event)
{
    // Start-up waits for the window to be there; without a window manager no activation comes,
    // so showing counts too.
    const bool arrived = event->type() == QEvent::WindowActivate || event->type() == QEvent::Show;
    if (arrived && !m_activated) {
        m_activated = true;
        QMetaObject::invokeMethod(this, &Tz::FormActivate, Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void Tz::FormActivate()
{
    QLocale::setDefault(QLocale::c());
    m_engine = std::make_unique<ExchangeEngine>(*m_port, *this, *m_readings);
    m_engine->setProtocolMode(m_config.protocolMode);
    m_engine->showReplies(ExchangeViews{*this, *m_readings, *m_parameters, *this});
    connect(m_portWatcher, &PortWatcher::portBack, m_engine.get(), &ExchangeEngine::portReopened);
    // Asked once the step that ended the discovery is over: the scan borrows the line.
    connect(m_engine.get(), &ExchangeEngine::discoveryFoundNothing, this, &Tz::offerLineScan,
            Qt::QueuedConnection);
    // A tool button does not take the focus, so the address field may not have been left yet.
    m_engine->setRequestPreparation([this] { takeAddress(); });
    m_parameters->attach(*m_engine, *this);
    m_readings->attach(*m_engine, *this);
    m_lender = std::make_unique<LineLender>(*m_engine, *m_port, *this);
    m_parameters->attachProfiles(*m_lender);
    m_parameters->selectFirstAnalogLevel();
    m_port->setPort(portToOpen());
    m_port->setBaudRate(kLineSpeeds[m_config.baudIndex]);
    m_readings->setPollPause(m_config.pollPause);
    m_engine->setReplyTimeout(replyTimeout());
    UpdateTitle();
    showPortInUse();
    // A port that is not there is said once in the status line, with the ways to a port, rather
    // than in a box.
    if (portIsMissing(m_port->port()))
        ShowStatus(portMissingText());
    else
        m_opening->start();
    // The check does not need the port, so a port that failed to open does not stop it.
    if (m_config.checkUpdatesAtStart)
        startUpdateCheck();
    if (const auto notice = foreignConfigNotice(m_configPath))
        ShowError(*notice);
}

QString Tz::portMissingText() const
{
    const QString settings = m_ui->ToolButton3->text();
    const QString scan = LineToolTexts::scanButton();
    if (m_port->port().isEmpty())
        return WindowTexts::noPortConfigured().arg(settings, scan);
    return WindowTexts::portMissing().arg(m_port->port(), settings, scan);
}

void Tz::showPortInUse()
{
    const QString name = m_port->port();
    const QString shown = name.isEmpty() ? WindowTexts::noPort() : name;
    const int room = m_portField->maximumWidth() - m_portField->sizeHint().width() +
                     m_portField->fontMetrics().horizontalAdvance(m_portField->text());
    m_portField->setText(m_portField->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    m_portField->setToolTip(WindowTexts::portFieldHint().arg(shown));
}

void Tz::startUpdateCheck()
{
    m_update->StartUpdateCheck(ProgramInfo::kProductName, ProgramInfo::kVersion,
                               m_config.update.pageUrl(), m_config.update.installerUrl());
}

bool Tz::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this)
            FormShortCut(static_cast<QKeyEvent *>(event));
    }
    return false; // the key still reaches the focused control
}

void Tz::FormShortCut(const QKeyEvent *key)
{
    if (isKeyE(key))
        m_countersShown = true;
}

void Tz::ShowStatus(const QString &text)
{
    m_statusTimer.start();
    m_statusPanel->setText(m_countersShown ? withCounters(text) : text);
    // Cut in the line, kept whole in the monitor (as well as in the tool tip).
    if (m_statusPanel->isCut())
        m_notes.add(m_statusPanel->text());
}

QString Tz::withCounters(const QString &text) const
{
    if (!m_engine) // before the start-up nothing has been exchanged
        return WindowTexts::withCounters(text, 0, 0, 0);
    const ExchangeData &data = m_engine->data();
    return WindowTexts::withCounters(text, data.RequestCount, data.CrcErrorCount,
                                     data.NoReplyCount);
}

void Tz::ShowError(const QString &text)
{
    runErrorBox(text);
}

void Tz::showPortLost(const QString &text)
{
    // One box for the loss, whatever happens while it is open; it goes when the port is back,
    // as the status line then says.
    if (m_lossBox)
        return;
    runErrorBox(text, &m_lossBox);
}

void Tz::runErrorBox(const QString &text, QPointer<QMessageBox> *handle)
{
    QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    QMessageBox box(QMessageBox::Critical, WindowTexts::errorCaption(), text + QLatin1Char(' '),
                    QMessageBox::Ok, owner);
    if (handle)
        *handle = &box;
    box.exec();
}

void Tz::closeLossBox()
{
    if (m_lossBox)
        m_lossBox->reject();
}

void Tz::StatusTimerTimer()
{
    m_statusTimer.stop();
    m_statusPanel->clear();
}

void Tz::UpdateTimerTimer()
{
    const QString text = m_update->UpdateStatusText();
    if (!text.isEmpty())
        ShowStatus(text);
}

void Tz::UpdateTitle()
{
    const bool modbus = m_engine->data().isModbus();
    m_ui->BitBtn23->setText(modbus ? WindowTexts::kSwitchToNative : WindowTexts::kSwitchToModbus);
    m_ui->BitBtn23->setToolTip(modbus ? WindowTexts::switchToNativeHint()
                                      : WindowTexts::switchToModbusHint());
    m_parameters->applyProtocol(modbus);
    const QString speed = lineAddress(m_port->port()).speedIsServers()
                              ? LineToolTexts::serverSpeed()
                              : lineSpeedText(m_config.baudIndex);
    setWindowTitle(WindowTexts::title(
        modbus ? LineToolTexts::kModbusProtocol : LineToolTexts::kNativeProtocol, speed));
}

void Tz::ToolButton1Click()
{
    m_ui->PageControl1->setCurrentWidget(m_readings);
}

void Tz::ToolButton2Click()
{
    m_ui->PageControl1->setCurrentWidget(m_parameters);
    m_engine->HaltExchange();
}

void Tz::ToolButton3Click()
{
    m_engine->HaltExchange();
    m_settingForm->showSettings(portToOpen(), m_config.portName, m_config.baudIndex,
                                m_engine->data().ProtocolMode, replyTimeout());
}

bool Tz::applySettings(const SettingsChoice &choice)
{
    m_opening->cancel();
    m_port->Close();
    const bool forThisRun = !choice.portListed && choice.portText != m_config.portName;
    m_portForThisRun = forThisRun ? choice.portText : QString();
    if (choice.portListed)
        m_config.portName = choice.portText;
    // A text that matches no entry keeps the previous speed and protocol.
    if (choice.baudIndex)
        m_config.baudIndex = *choice.baudIndex;
    if (choice.protocol)
        m_engine->setProtocolMode(uint8_t(*choice.protocol));
    if (choice.replyTimeoutMs) {
        m_config.replyTimeoutMs = *choice.replyTimeoutMs;
        m_replyTimeoutForThisRun.reset();
        m_engine->setReplyTimeout(replyTimeout());
    }
    m_config.protocolMode = m_engine->data().ProtocolMode;
    // On disk at once, whether the port opens or not: a crash must not lose the operator's choice.
    if (const auto failure = saveLineConfig(m_config, m_configPath))
        ShowError(*failure);
    m_port->setBaudRate(kLineSpeeds[m_config.baudIndex]);
    m_port->setPort(choice.portText);
    // The title follows the values in force, whether the port opens or not.
    UpdateTitle();
    showPortInUse();
    // The dialog stays until the port has answered: the operator may put right what failed.
    if (const auto failure = openWhileOperatorWaits(*m_port)) {
        ShowError(*failure);
        return false;
    }
    if (forThisRun)
        ShowStatus(WindowTexts::portForThisRun().arg(choice.portText));
    return true;
}

QString Tz::portToOpen() const
{
    return m_portForThisRun.isEmpty() ? m_config.portName : m_portForThisRun;
}

int Tz::replyTimeout() const
{
    return m_replyTimeoutForThisRun.value_or(m_config.replyTimeoutMs);
}

void Tz::EditAdrExit()
{
    m_engine->guarded([this] { takeAddress(); });
}

void Tz::takeAddress()
{
    const QString typed = m_ui->EditAdr->text();
    try {
        m_engine->setAddress(uint16_t(parseInteger(typed) & 0xFFFF));
    } catch (const InputError &) {
        // The field shows the address still in use again, so the box is not repeated when the
        // field loses the focus to it.
        m_ui->EditAdr->setText(QString::number(m_engine->data().CurrentQuery.Adr));
        throw;
    }
}

void Tz::BitBtn21Click()
{
    m_engine->operatorRequest([this] { m_engine->startDiscovery(); });
}

void Tz::scanLine()
{
    // The line is there to lend once the start-up has run.
    if (!m_lender || !portAtHand())
        return;
    m_lender->lend([this](LineSession &session) {
        ScanDialog dialog(session, ScanDialog::fullPlan(), this);
        if (dialog.exec() == QDialog::Accepted && dialog.picked())
            takeFoundDevice(*dialog.picked());
    });
}

void Tz::offerLineScan()
{
    const auto answer =
        QMessageBox::question(this, ProgramInfo::kProductName, WindowTexts::offerLineScan());
    if (answer == QMessageBox::Yes)
        scanLine();
}

bool Tz::portAtHand()
{
    const QString port = m_port->port();
    if (!portIsMissing(port))
        return true;
    const QString question = port.isEmpty() ? WindowTexts::noPortOfferSettings()
                                            : WindowTexts::portMissingOfferSettings().arg(port);
    if (QMessageBox::question(this, ProgramInfo::kProductName, question) != QMessageBox::Yes)
        return false;
    ToolButton3Click();
    // A port chosen there and opened: the tool asked for goes on with it.
    return m_port->isOpen();
}

void Tz::commissionLine()
{
    if (!m_lender || !portAtHand())
        return;
    // Not modal: the monitor and the manual stay at hand during a run.
    QWidget *dialog = m_lender->lendToWindow([this](LineSession &session) {
        auto *commissioning = new CommissioningDialog(session, this);
        commissioning->setAttribute(Qt::WA_DeleteOnClose);
        return commissioning;
    });
    if (!dialog)
        return;
    setLineLent(true);
    connect(dialog, &QObject::destroyed, this, [this] { setLineLent(false); });
    dialog->show();
}

void Tz::setLineLent(bool lent)
{
    // What would talk on the line, or change it, waits until the line is back.
    for (QWidget *part : std::initializer_list<QWidget *>{m_parameters, m_readings, m_ui->GroupBox2,
                                                          m_ui->ToolButton3, m_scanButton})
        part->setEnabled(!lent);
    m_scanAction->setEnabled(!lent);
}

void Tz::takeFoundDevice(const FoundDevice &device)
{
    // The port is closed while the line is lent: it reopens at the device's speed.
    const auto speed = std::find(kLineSpeeds.begin(), kLineSpeeds.end(), device.baud);
    m_config.baudIndex = int(speed - kLineSpeeds.begin());
    m_port->setBaudRate(device.baud);
    m_engine->setProtocolMode(device.protocol);
    m_ui->EditAdr->setText(QString::number(device.address));
    m_engine->setAddress(uint16_t(device.address));
    UpdateTitle();
}

void Tz::BitBtn22Click()
{
    setProtocolPanelOpen(true);
}

void Tz::BitBtn24Click()
{
    setProtocolPanelOpen(false);
}

void Tz::setProtocolPanelOpen(bool open)
{
    m_ui->GroupBox2->setFixedWidth(
        FormScale::scaled(open ? kWideAddressGroup : kNarrowAddressGroup));
    m_ui->BitBtn22->setVisible(!open);
    m_ui->BitBtn24->setVisible(open);
}

void Tz::showLineMonitor()
{
    if (!m_engine)
        return;
    if (!m_monitor) {
        m_monitor = std::make_unique<LineMonitor>(m_engine->trace());
        m_monitor->setLender(m_lender.get());
        m_monitor->setReadingsView(m_readings);
        m_monitor->setNotes(m_notes);
    }
    m_monitor->show();
    m_monitor->raise();
    m_monitor->activateWindow();
}

void Tz::showManual()
{
    if (!m_manual)
        m_manual = std::make_unique<ManualWindow>(m_language);
    m_manual->show();
    m_manual->raise();
    m_manual->activateWindow();
}

void Tz::addToolsMenu()
{
    QMenu *tools = menuBar()->addMenu(LineToolTexts::toolsMenu());
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    const auto add = [this, tools](const char *name, const QString &text, void (Tz::*action)()) {
        QAction *added = tools->addAction(text, this, action);
        added->setObjectName(QLatin1String(name));
        return added;
    };
    m_scanAction = add("ScanAction", LineToolTexts::scanButton(), &Tz::scanLine);
    add("CommissionAction", LineToolTexts::commissionAction(), &Tz::commissionLine);
    add("MonitorAction", MonitorTexts::monitorButton(), &Tz::showLineMonitor);
    // At the row's end: the port in use, always in view (it opens the settings dialog to choose
    // another), and the tools used most as buttons.
    auto *corner = new QWidget;
    corner->setObjectName(QStringLiteral("PortAndTools"));
    auto *row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    m_portField = makeButton("PortField", QString(), &Tz::ToolButton3Click);
    // Of one width whatever the name, so that the row need not be laid out anew for a new port.
    m_portField->setFixedWidth(FormScale::scaled(kPortFieldWidth));
    m_scanButton = makeButton("scanButton", LineToolTexts::scanButton(), &Tz::scanLine);
    for (QToolButton *button :
         {m_portField, m_scanButton,
          makeButton("monitorButton", MonitorTexts::monitorButton(), &Tz::showLineMonitor)})
        row->addWidget(button);
    menuBar()->setCornerWidget(corner);
    // The menu's row comes above the form as designed, not out of its room.
    resize(width(), height() + menuBar()->sizeHint().height());
}

QToolButton *Tz::makeButton(const char *name, const QString &text, void (Tz::*action)())
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, action);
    return button;
}

void Tz::BitBtn23Click()
{
    m_engine->operatorRequest([this] {
        if (m_engine->switchDeviceProtocol())
            return;
        ShowStatus(ExchangeTexts::badAddress());
        ShowError(ExchangeTexts::badAddress());
    });
}

void Tz::closeEvent(QCloseEvent *event)
{
    m_statusTimer.stop();
    m_update->stop();
    // A commissioning run ends with its dialog, before the engine it lent the line from.
    if (m_lender)
        m_lender->recall();
    if (m_engine)
        m_engine->shutdown();
    saveConfig();
    // Free for a restarted program at once, not only once everything here has been torn down.
    m_port->Close();
    event->accept();
}

void Tz::saveConfig()
{
    // A pause that is no whole number keeps the value read at start. Before the start-up (which
    // creates the engine and fills Edit1) the edit still holds its design text: the value read
    // at start is kept then too.
    const std::optional<int> pause = toInteger(m_readings->pollPauseText());
    if (pause && m_engine)
        m_config.pollPause = *pause;
    m_config.left = x();
    m_config.top = y();
    if (m_engine)
        m_config.protocolMode = m_engine->data().ProtocolMode;
    m_config.checkUpdatesAtStart = m_config.checkUpdatesAtStart && !m_update->DontShowAgain();
    if (const auto failure = ::saveConfig(m_config, m_configPath))
        ShowError(*failure);
}

void Tz::showFoundAddress(const QString &address)
{
    m_ui->EditAdr->setText(address);
}

void Tz::enableProtocolSwitch(bool enabled)
{
    m_ui->BitBtn23->setEnabled(enabled);
}
