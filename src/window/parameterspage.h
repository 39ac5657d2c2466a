#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ParametersPage;
}
struct ExchangeData;
class ExchangeEngine;
class ExchangeView;

// The parameters page: reads and writes every setting of the addressed device but its protocol.
// Each button sends one request; the reply interpreter fills the controls through the show…
// functions.
class ParametersPage : public QWidget
{
    Q_OBJECT

public:
    explicit ParametersPage(QWidget *parent = nullptr);
    ~ParametersPage() override;

    // Requests go out through data.CurrentQuery; a raised error ends the click and is shown by
    // engine.guarded; status texts and input errors go to view.
    void attach(ExchangeData &data, ExchangeEngine &engine, ExchangeView &view);

    // The page's part of the title update: protocol-dependent buttons.
    void applyProtocol(bool modbus);
    // Start-up: the analog-output level list shows its first entry.
    void selectFirstAnalogLevel();

    // Filled from the device's replies.
    void showAddress(const QString &address);
    void showBrightness(int position);
    void showParameter(int unitIndex, const QString &scale);
    void showInfo(const QString &text);
    void showFactoryNumber(const QString &number, const QString &year,
                           const QString &parameterCount);
    void showSetpoint(int which, const QString &percent);
    void showAnalogLevel(int index);
    QString factoryNumberText() const;
    void appendMemo(const QStringList &lines);

private:
    std::unique_ptr<Ui::ParametersPage> m_ui;
    ExchangeData *m_data = nullptr;
    ExchangeEngine *m_engine = nullptr;
    ExchangeView *m_view = nullptr;
};
