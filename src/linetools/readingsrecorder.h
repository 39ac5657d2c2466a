#pragma once

#include "readingshistory.h"
#include "readingslog.h"

#include <QObject>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QWidget;
class TrendView;

// What becomes of the readings besides the digits: the log file the operator chose, and the
// history behind the trend window. The log button is checkable: down while a file is written.
class ReadingsRecorder : public QObject
{
    Q_OBJECT

public:
    // Asks for the log file; an empty answer writes nothing. Tests put their own in place.
    using FileChooser = std::function<QString(QWidget *parent)>;

    // `logFile` names the file while the log writes it.
    ReadingsRecorder(QAbstractButton &logButton, QAbstractButton &trendButton, QLabel &logFile,
                     QWidget &page);
    ~ReadingsRecorder() override;

    // A reading as the page shows it: its unit and how many decimals the device gives it;
    // `overflow` when it is more than the digits show.
    void take(int param, double value, const ReadingsHistory::Description &shown,
              bool overflow = false);

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    const ReadingsLog &log() const { return m_log; }
    const ReadingsHistory &history() const { return m_history; }

private:
    void switchLog(bool on);
    bool openLog(const QString &path);
    void showTrend();
    void createTrendWindow();
    void showLogFile(const QString &path);

    QAbstractButton &m_logButton;
    QLabel &m_logFile;
    QWidget &m_page;
    ReadingsLog m_log;
    ReadingsHistory m_history;
    FileChooser m_chooseFile;
    std::unique_ptr<QWidget> m_trendWindow;
    TrendView *m_trend = nullptr;
};
