/*
 * Shows the update offer as an always-on-top dialog centred on the primary screen; its buttons and
 * check box write the user's choice into the shared state the worker reads.
 */
#include "updateform.h"

#include "formscale.h"
#include "ui_updateform.h"
#include "updateshared.h"
#include "updatetexts.h"

#include <QGuiApplication>
#include <QScreen>

TForm1::TForm1(UpdateShared &shared, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::TForm1>())
    , m_shared(shared)
{
    m_ui->setupUi(this);
    FormScale::scaleForm(*this);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::reject()
{
    // Escape and the window's close take the same path as the second button, so the status line is
    // cleared either way.
    Button2Click();
}

void TForm1::FormCreate()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TForm1::Button1Click()
{
    // The download request is in place before the dialog is accepted.
    m_shared.setUpdateState(UpdateShared::kDownload);
    accept();
    m_shared.setUpdateStatusText(UpdateTexts::downloading() + m_shared.productName +
                                 UpdateTexts::kDownloadingGap + m_shared.FoundVersion);
}

void TForm1::Button2Click()
{
    m_shared.setUpdateStatusText({});
    QDialog::reject();
}

void TForm1::CheckBox1Click(bool checked)
{
    m_shared.DontShowAgain = checked;
    m_ui->Button1->setEnabled(!checked);
}
