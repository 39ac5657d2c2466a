#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm1;
}
class UpdateShared;

// The notification that a different version is offered: download it, or not, and possibly never
// be asked again. Shown modally by the update service; writes its answer into the shared state.
class TForm1 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm1(UpdateShared &shared, QWidget *parent = nullptr);
    ~TForm1() override;

    // Escape answers like "Отмена", the window having no close box.
    void reject() override;

private:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void CheckBox1Click(bool checked);

    std::unique_ptr<Ui::TForm1> m_ui;
    UpdateShared &m_shared;
};
