#pragma once

#include "portlist.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TSettingForm;
}

// What the operator picked in the settings dialog. An index is empty when the text in its list
// matches no entry.
struct SettingsChoice
{
    QString portText;
    bool portListed = false;
    std::optional<int> baudIndex;
    std::optional<int> protocol;
    // Given for a network line only, where the dialog offers it.
    std::optional<int> replyTimeoutMs;
};

// The settings dialog: port, line speed and protocol. It only collects the choice; applying it
// (and whether the dialog may close) is the main window's.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    // `apply` returns false when the choice could not be applied (the port did not open): the
    // dialog then stays open.
    using ApplyChoice = std::function<bool(const SettingsChoice &)>;
    // The system's ports; may raise when they cannot be listed.
    using ListPorts = std::function<QList<PortEntry>()>;

    TSettingForm(QWidget *mainWindow, ApplyChoice apply, ListPorts listPorts);
    ~TSettingForm() override;

    void setPortList(ListPorts listPorts) { m_listPorts = std::move(listPorts); }
    // Fills the dialog from the current values and shows it modally. `portName` is the port in
    // use, `configuredPort` the one setup.cfg keeps (they differ while one typed by hand is used).
    void showSettings(const QString &portName, const QString &configuredPort, int baudIndex,
                      int protocol, int replyTimeoutMs);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();
    void Button2Click();
    void refreshPortList();
    void showPorts(const QList<PortEntry> &ports);
    void describeChosenPort();
    // The network fields show while the port is a serial server (or the entry for one).
    void showNetworkFields();
    void takeNetworkAddress();
    bool networkPortChosen() const;
    void placeBesideMainWindow();
    static std::optional<int> listedIndex(const class QComboBox *box);

    std::unique_ptr<Ui::TSettingForm> m_ui;
    QWidget *m_mainWindow;
    ApplyChoice m_apply;
    ListPorts m_listPorts;
    class QStandardItemModel *m_ports;
    class NetworkPortFields *m_network;
    QString m_configuredPort;
    QSize m_serialSize; // without the network fields
    int m_buttonsTop = 0;
};
