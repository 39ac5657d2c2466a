#include "manualwindow.h"

#include "formscale.h"
#include "windowtexts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Wide enough for the monitor's picture at its own size, where its figures are readable.
constexpr QSize kDesignSize(1140, 600);
constexpr int kDarkBelowLightness = 128;
const QColor kLinkOnDark(0x6c, 0xb4, 0xee);

// A dark palette that keeps the default link blue would leave the contents unreadable. The
// document takes its links' colour when it reads the page, so this comes first.
void makeLinksReadable(QTextBrowser &browser)
{
    const QPalette palette = browser.palette();
    // Pure blue is half light: no lighter than a dark background needs.
    if (palette.color(QPalette::Base).lightness() >= kDarkBelowLightness ||
        palette.color(QPalette::Link).lightness() > kDarkBelowLightness)
        return;
    browser.document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(kLinkOnDark.name()));
}

} // namespace

ManualWindow::ManualWindow(Language language, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(WindowTexts::manualTitle());
    m_browser->setObjectName(QStringLiteral("ManualText"));
    makeLinksReadable(*m_browser);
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
