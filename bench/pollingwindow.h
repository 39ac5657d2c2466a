#pragma once

#include "appconfig.h"
#include "benchsupport.h"
#include "mainwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

// The line settings the window starts with.
struct LineSettings
{
    uint8_t protocol = kProtocolNative;
    int baud = 9600; // one of kLineSpeeds
};

// The whole main window on a serial port, with a setup.cfg of its own in a throwaway folder: the
// given line settings and polling interval, no update check. Created hidden, so that a benchmark
// can hook into it before its start-up.
class PollingWindow
{
public:
    static constexpr int kSettleMs = 10000;

    PollingWindow(const QString &port, int pollMs, LineSettings line = {})
    {
        const auto speed = std::find(kLineSpeeds.begin(), kLineSpeeds.end(), line.baud);
        if (speed == kLineSpeeds.end())
            qFatal("no such line speed: %d", line.baud);
        const QString configPath = m_folder.filePath(QStringLiteral("setup.cfg"));
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly))
            qFatal("setup.cfg: %s", qPrintable(config.errorString()));
        config.write(
            QStringLiteral("[Port]\nPort=%1\nPause=%2\nprot=%3\nBaud=%4\n[Update]\nUpdate=0\n")
                .arg(port)
                .arg(pollMs)
                .arg(line.protocol)
                .arg(speed - kLineSpeeds.begin())
                .toUtf8());
        config.close();
        m_window = std::make_unique<Tz>(configPath);
    }

    Tz &window() { return *m_window; }

    // Shows the window and, once it has started, starts the readings of all three parameters of
    // the device at `address` as the operator does; returns when polling runs.
    void startReadings(uint16_t address)
    {
        m_window->show();
        if (!waitUntil([&] { return !m_window->windowTitle().isEmpty(); }, kSettleMs))
            qFatal("the window did not start");
        const ExchangeData &data = m_window->exchangeData();
        // Typed into the address field; the first request takes it over.
        m_window->findChild<QLineEdit *>(QStringLiteral("EditAdr"))
            ->setText(QString::number(address));
        click("ToolButton1"); // "Показания"
        for (int param = 1; param <= kParameterCount; ++param)
            m_window->findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(param))
                ->setChecked(true);
        click("BitBtn1"); // "Чтение показаний"
        if (!waitUntil([&] { return data.exchangeState == ExchangeState::Polling; }, kSettleMs))
            qFatal("polling did not start");
    }

private:
    void click(const char *name)
    {
        m_window->findChild<QAbstractButton *>(QLatin1String(name))->click();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<Tz> m_window;
};
