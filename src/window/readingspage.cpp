#include "readingspage.h"

#include "ui_readingspage.h"

ReadingsPage::ReadingsPage(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ReadingsPage>())
{
    m_ui->setupUi(this);
}

ReadingsPage::~ReadingsPage() = default;
