#pragma once

#include "commands.h"
#include "exchangeview.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class ParametersPage;
}
class ExchangeEngine;
class LineLender;
class QComboBox;
class QLineEdit;
class ReplyMemo;

// The parameters page: reads and writes every setting of the addressed device but its protocol.
// Each button sends one request; the reply interpreter fills the controls through the show…
// functions.
class ParametersPage : public QWidget, public ParametersView
{
    Q_OBJECT

public:
    explicit ParametersPage(QWidget *parent = nullptr);
    ~ParametersPage() override;

    // Requests go out through the engine; a raised error ends the click and is shown by
    // engine.guarded; status texts and input errors go to `status`. Called once; the buttons work
    // from then on.
    void attach(ExchangeEngine &engine, StatusView &status);

    // Profiles run on the line the lender lends. Called once, after attach.
    void attachProfiles(LineLender &lender);

    // The page's part of the title update: protocol-dependent buttons.
    void applyProtocol(bool modbus);
    // Start-up: the analog-output level list shows its first entry.
    void selectFirstAnalogLevel();

    // Filled from the device's replies.
    void showAddress(const QString &address) override;
    void showBrightness(int position) override;
    void showParameter(int unitIndex, const QString &scale) override;
    void showInfo(const QString &text) override;
    void showFactoryNumber(const QString &number, const QString &year,
                           const QString &parameterCount) override;
    void showSetpoint(int which, const QString &percent) override;
    void showAnalogLevel(int index) override;
    void appendMemo(const QStringList &lines) override;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void wire();
    void send(TListComand command, const std::vector<uint8_t> &bytes = {});
    void sendSetpoint(TListComand command, const QLineEdit *edit);
    void sendSpeed(TListComand command, const QComboBox *speeds);
    void refuse(const QString &text);

    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn10Click();
    void BitBtn11Click();
    void BitBtn12Click();
    void BitBtn13Click();
    void BitBtn14Click();
    void BitBtn15Click();
    void BitBtn16Click();
    void BitBtn17Click();
    void BitBtn18Click();
    void BitBtn19Click();
    void BitBtn20Click();
    void BitBtn25Click();
    void BitBtn26Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Whether a typed text may reach the scale edit.
    static bool Edit7KeyPress(const QString &typed);

    std::unique_ptr<Ui::ParametersPage> m_ui;
    std::unique_ptr<ReplyMemo> m_memo;
    ExchangeEngine *m_engine = nullptr;
    StatusView *m_status = nullptr;
    LineLender *m_lender = nullptr;
};
