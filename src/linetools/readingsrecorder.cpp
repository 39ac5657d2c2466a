#include "readingsrecorder.h"

#include "monitortexts.h"
#include "trendview.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString chooseLogFile(QWidget *parent)
{
    // The question about an existing file is ours, asked once the name is known.
    return QFileDialog::getSaveFileName(parent, MonitorTexts::logCaption(), QString(),
                                        MonitorTexts::kLogFilter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace

ReadingsRecorder::ReadingsRecorder(QAbstractButton &logButton, QAbstractButton &trendButton,
                                   QWidget &page)
    : QObject(&page)
    , m_logButton(logButton)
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

void ReadingsRecorder::take(int param, double value, const QString &unit)
{
    // The clock is asked only for a row that is written.
    if (m_log.isOpen())
        m_log.write(ReadingsLog::now(), param, value, unit);
    m_history.add(param, QDateTime::currentMSecsSinceEpoch(), value);
    if (m_trend)
        m_trend->readingAdded();
}

void ReadingsRecorder::switchLog(bool on)
{
    if (!on) {
        m_log.close();
        m_logButton.setToolTip(MonitorTexts::logHint());
        return;
    }
    const QString path = m_chooseFile(&m_page);
    const bool opened = !path.isEmpty() && openLog(path);
    m_logButton.setChecked(opened);
    if (opened)
        m_logButton.setToolTip(MonitorTexts::logWriting().arg(path));
}

bool ReadingsRecorder::openLog(const QString &path)
{
    if (m_log.open(path))
        return true;
    if (QFileInfo::exists(path)) {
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
    if (!m_trendWindow) {
        m_trendWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
        m_trendWindow->setObjectName(QStringLiteral("TrendWindow"));
        m_trendWindow->setWindowTitle(MonitorTexts::trendTitle());
        m_trend = new TrendView(m_history);
        auto *layout = new QVBoxLayout(m_trendWindow.get());
        layout->addWidget(m_trend);
        m_trendWindow->resize(720, 480);
    }
    m_trendWindow->show();
    m_trendWindow->raise();
    m_trendWindow->activateWindow();
}
