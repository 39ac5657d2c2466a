#pragma once

#include "appconfig.h"
#include "exchangedata.h"
#include "exchangeview.h"
#include "portlist.h"
#include "programnotes.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class Tz;
}
class ExchangeEngine;
class LineLender;
class LineMonitor;
class ManualWindow;
class MiddleElidedLabel;
class QToolButton;
class ParametersPage;
class PortOpening;
class PortWatcher;
class ReadingsPage;
class SerialPort;
class TSettingForm;
class UpdateService;
struct FoundDevice;
struct SettingsChoice;

// The main window: tool bar with the address group, the parameters and readings pages, the
// status line. It wires the pages to the exchange; the pages show what concerns them, the window
// its status line, error box, title and address group.
class Tz : public QMainWindow, public StatusView, public ProtocolView
{
    Q_OBJECT

public:
    static constexpr int kStatusLifeMs = 5000;
    static constexpr int kUpdateMirrorMs = 1000;

    // Reads the configuration from `configPath` and takes the stored position.
    explicit Tz(const QString &configPath, QWidget *parent = nullptr);
    // With setup.cfg read already (a port it does not name is the system's preferred one).
    Tz(const QString &configPath, const AppConfig &config, QWidget *parent = nullptr);
    ~Tz() override;

    // The port this run starts on instead of the configured one, which stays in setup.cfg.
    // Called before the window is shown.
    void setPortForThisRun(const QString &portName) { m_portForThisRun = portName; }
    // The same for the reply time-out.
    void setReplyTimeoutForThisRun(int ms) { m_replyTimeoutForThisRun = ms; }
    // Where the settings dialog takes the ports it offers; the system's own unless told.
    void setPortList(std::function<QList<PortEntry>()> listPorts);
    // The language the program speaks this run, for the manual. Russian unless told.
    void setLanguage(Language language) { m_language = language; }

    // After the start-up, which creates the exchange.
    const ExchangeData &exchangeData() const;
    UpdateService &updateService() { return *m_update; }

    void ShowStatus(const QString &text) override;
    void ShowError(const QString &text) override;
    void showPortLost(const QString &text) override;
    void UpdateTitle() override;
    void showFoundAddress(const QString &address) override;
    void enableProtocolSwitch(bool enabled) override;

    // Key preview: installed on the application, it sees every key pressed in this window.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void wire();
    // Shows an error box and returns once it is closed; `handle` follows the box while it is open.
    void runErrorBox(const QString &text, QPointer<QMessageBox> *handle = nullptr);
    // The status text with the request, checksum-error and no-reply counters.
    QString withCounters(const QString &text) const;
    void closeLossBox();
    void FormActivate();
    void FormShortCut(const class QKeyEvent *key);
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void StatusTimerTimer();
    void UpdateTimerTimer();
    void EditAdrExit();
    void takeAddress();
    void BitBtn21Click();
    void BitBtn22Click();
    void BitBtn23Click();
    void BitBtn24Click();
    void showLineMonitor();
    void showManual();
    // A flat button that calls `action`, for the window to place.
    QToolButton *makeButton(const char *name, const QString &text, void (Tz::*action)());
    // The line's tools, each an entry of its own; the port's field and the scan and monitor
    // buttons beside them.
    void addToolsMenu();
    void offerLineScan();
    // True when the window's port is there to lend. Else offers the settings dialog, in one box,
    // and is true when a port chosen there has opened.
    bool portAtHand();
    void setProtocolPanelOpen(bool open);
    void scanLine();
    void commissionLine();
    // While the line is lent to a window of its own, the window's parts that use it are disabled.
    void setLineLent(bool lent);
    void takeFoundDevice(const FoundDevice &device);
    bool applySettings(const SettingsChoice &choice);
    void startUpdateCheck();
    void saveConfig();
    QString portToOpen() const;
    // The field of the port in use follows the port's name.
    void showPortInUse();
    QString portMissingText() const;
    int replyTimeout() const;

    std::unique_ptr<Ui::Tz> m_ui;
    const QString m_configPath;
    AppConfig m_config;
    // Until the operator applies the settings dialog.
    QString m_portForThisRun;
    std::optional<int> m_replyTimeoutForThisRun;
    SerialPort *m_port;
    PortWatcher *m_portWatcher;
    PortOpening *m_opening;
    QPointer<QMessageBox> m_lossBox; // the box telling of the port's loss, while it is open
    ParametersPage *m_parameters;
    ReadingsPage *m_readings;
    MiddleElidedLabel *m_statusPanel;
    ProgramNotes m_notes; // status texts the line could not show whole
    QToolButton *m_portField;
    QToolButton *m_scanButton = nullptr;
    QAction *m_scanAction = nullptr;
    QTimer m_statusTimer;
    QTimer m_updateTimer;
    std::unique_ptr<UpdateService> m_update;
    std::unique_ptr<ExchangeEngine> m_engine;
    std::unique_ptr<LineLender> m_lender;
    std::unique_ptr<LineMonitor> m_monitor; // watches the engine's trace
    std::unique_ptr<ManualWindow> m_manual;
    Language m_language = Language::Russian;
    TSettingForm *m_settingForm;
    bool m_activated = false;
    bool m_countersShown = false;
};
