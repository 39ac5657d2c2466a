#include "readingsrecorder.h"

#include "filefolder.h"
#include "formscale.h"
#include "monitortexts.h"
#include "trendview.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr QSize kTrendDesignSize(720, 480);

QString chooseLogFile(QWidget *parent)
{
    // The question about an existing file is ours, asked once the name is known.
    return FileFolder::remember(QFileDialog::getSaveFileName(
        parent, MonitorTexts::logCaption(), FileFolder::start(), MonitorTexts::kLogFilter, nullptr,
        QFileDialog::DontConfirmOverwrite));
}

} // namespace

ReadingsRecorder::ReadingsRecorder(QAbstractButton &logButton, QAbstractButton &trendButton,
                                   QLabel &logFile, QWidget &page)
    : QObject(&page)
    , m_logButton(logButton)
    , m_logFile(logFile)
    , m_page(page)
    , m_chooseFile(chooseLogFile)
{
    m_logButton.setCheckable(true);
    m_logButton.setText(MonitorTexts::logButton());
    m_logButton.setToolTip(MonitorTexts::logHint());
    trendButton.setText(MonitorTexts::trendButton());
    connect(&m_logButton, &QAbstractButton::clicked, this, &ReadingsRecorder::switchLog);
    connect(&trendButton, &QAbstractButton::clicked, this, &ReadingsRecorder::showTrend);
}

ReadingsRecorder::~ReadingsRecorder() = default;

void ReadingsRecorder::take(int param, double value, const ReadingsHistory::Description &shown)
{
    // A failed reading blanks the page's unit labels until the cycle reads the descriptions
    // again; the readings between are still in the unit they had.
    const ReadingsHistory::Description described = {
        shown.unit.isEmpty() ? m_history.description(param).unit : shown.unit, shown.decimals};
    // The clock is asked only for a row that is written.
    if (m_log.isOpen())
        m_log.write(ReadingsLog::now(), param, value, described.unit);
    m_history.describe(param, described);
    m_history.add(param, QDateTime::currentMSecsSinceEpoch(), value);
    if (m_trend)
        m_trend->readingAdded();
}

void ReadingsRecorder::switchLog(bool on)
{
    if (!on) {
        m_log.close();
        m_logButton.setToolTip(MonitorTexts::logHint());
        showLogFile({});
        return;
    }
    const QString path = m_chooseFile(&m_page);
    const bool opened = !path.isEmpty() && openLog(path);
    m_logButton.setChecked(opened);
    if (opened) {
        m_logButton.setToolTip(MonitorTexts::logWriting().arg(path));
        showLogFile(path);
    }
}

void ReadingsRecorder::showLogFile(const QString &path)
{
    // The name alone fits under the buttons; the whole path is in the tooltip.
    const bool writing = !path.isEmpty();
    m_logFile.setText(writing ? MonitorTexts::logWriting().arg(QFileInfo(path).fileName())
                              : QString());
    m_logFile.setToolTip(writing ? MonitorTexts::logWriting().arg(path) : QString());
}

bool ReadingsRecorder::openLog(const QString &path)
{
    if (m_log.open(path))
        return true;
    // Only a regular file is offered for replacing: any other name was refused as it is.
    if (QFileInfo(path).isFile()) {
        const auto answer = QMessageBox::question(&m_page, MonitorTexts::logCaption(),
                                                  MonitorTexts::logReplace().arg(path));
        if (answer != QMessageBox::Yes)
            return false;
        if (m_log.open(path, ReadingsLog::Existing::Replace))
            return true;
    }
    QMessageBox::critical(&m_page, MonitorTexts::logCaption(),
                          MonitorTexts::writeFailed().arg(path, m_log.errorString()));
    return false;
}

void ReadingsRecorder::showTrend()
{
    if (!m_trendWindow)
        createTrendWindow();
    m_trendWindow->show();
    m_trendWindow->raise();
    m_trendWindow->activateWindow();
}

void ReadingsRecorder::createTrendWindow()
{
    m_trendWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_trendWindow->setObjectName(QStringLiteral("TrendWindow"));
    m_trendWindow->setWindowTitle(MonitorTexts::trendTitle());
    m_trend = new TrendView(m_history);
    auto *layout = new QVBoxLayout(m_trendWindow.get());
    layout->addWidget(m_trend);
    FormScale::resizeWithinScreen(*m_trendWindow, kTrendDesignSize);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), m_trendWindow.get()), &QShortcut::activated,
            m_trendWindow.get(), &QWidget::close);
}
