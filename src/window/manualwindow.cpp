#include "manualwindow.h"

#include "formscale.h"
#include "windowtexts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr QSize kDesignSize(760, 600);

} // namespace

ManualWindow::ManualWindow(Language language, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(WindowTexts::manualTitle());
    m_browser->setObjectName(QStringLiteral("ManualText"));
    m_browser->setSource(QUrl(pageFor(language)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    FormScale::resizeWithinScreen(*this, kDesignSize);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
}

QString ManualWindow::pageFor(Language language)
{
    return language == Language::English ? QStringLiteral("qrc:/manual/en/index.html")
                                         : QStringLiteral("qrc:/manual/ru/index.html");
}
