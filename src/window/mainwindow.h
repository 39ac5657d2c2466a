#pragma once

#include "appconfig.h"
#include "exchangedata.h"
#include "exchangeview.h"
#include "replyview.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace Ui {
class Tz;
}
class ExchangeEngine;
class QLabel;
class ParametersPage;
class PortWatcher;
class ReadingsPage;
class ReplyInterpreter;
class SerialPort;
class TSettingForm;
class UpdateService;
struct SettingsChoice;

// The main window: tool bar with the address group, the parameters and readings pages, the
// status line. It wires the pages to the exchange and shows what the exchange reports.
class Tz : public QMainWindow, public ExchangeView, public ReplyView
{
    Q_OBJECT

public:
    static constexpr int kStatusLifeMs = 5000;
    static constexpr int kUpdateMirrorMs = 1000;

    // Reads the configuration from `configPath` and takes the stored position.
    explicit Tz(const QString &configPath, QWidget *parent = nullptr);
    ~Tz() override;

    ExchangeData &exchangeData() { return m_data; }
    UpdateService &updateService() { return *m_update; }

    // ExchangeView and ReplyView.
    void ShowStatus(const QString &text) override;
    void ShowError(const QString &text) override;
    void ClearReading(int param) override;
    int pollingInterval() const override;
    void UpdateTitle() override;
    void showAddress(const QString &address) override;
    void showBrightness(int position) override;
    void showParameter(int unitIndex, const QString &scale) override;
    void showInfo(const QString &text) override;
    void showFactoryNumber(const QString &number, const QString &year,
                           const QString &parameterCount) override;
    void showSetpoint(int which, const QString &percent) override;
    void showAnalogLevel(int index) override;
    QString factoryNumberText() const override;
    void appendMemo(const QStringList &lines) override;
    void ShowReading(int param, uint8_t decimalCode, double value) override;
    void showUnit(int param, const QString &unit) override;
    void showFoundAddress(const QString &address) override;
    void enableProtocolSwitch(bool enabled) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void wire();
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
    void setProtocolPanelOpen(bool open);
    bool applySettings(const SettingsChoice &choice);
    void openPort();
    void startUpdateCheck();
    void saveConfig();

    std::unique_ptr<Ui::Tz> m_ui;
    const QString m_configPath;
    AppConfig m_config;
    ExchangeData m_data;
    SerialPort *m_port;
    PortWatcher *m_portWatcher;
    ParametersPage *m_parameters;
    ReadingsPage *m_readings;
    QLabel *m_statusPanel;
    QTimer m_statusTimer;
    QTimer m_updateTimer;
    std::unique_ptr<UpdateService> m_update;
    std::unique_ptr<ExchangeEngine> m_engine;
    std::unique_ptr<ReplyInterpreter> m_interpreter;
    TSettingForm *m_settingForm;
    bool m_activated = false;
    bool m_countersShown = false;
};
