#include "parameterspage.h"

#include "ui_parameterspage.h"

ParametersPage::ParametersPage(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ParametersPage>())
{
    m_ui->setupUi(this);
}

ParametersPage::~ParametersPage() = default;
