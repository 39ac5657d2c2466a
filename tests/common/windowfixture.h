#pragma once

#include "mainwindow.h"
#include "modalresponder.h"
#include "simulator.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The whole main window against the simulator, with a setup.cfg of its own in a throwaway folder.
// Error boxes are answered (closed) at once and their texts kept in `boxes`.
class WindowFixture
{
public:
    // `config` is the file's text; %PORT% stands for the simulator's port. Without a text the
    // window gets the simulator's port, the given protocol, and no update check.
    explicit WindowFixture(uint8_t protocol = 0, QByteArray config = {})
    {
        QVERIFY2(simulator.start(folder.filePath(QStringLiteral("ttyLine"))),
                 qPrintable(simulator.errorString()));
        simulator.setProtocol(protocol);
        if (config.isEmpty())
            config = "[Port]\nPort=%PORT%\nprot=" + QByteArray::number(protocol)
                     + "\n[Update]\nUpdate=0\n";
        writeConfig(config.replace("%PORT%", simulator.portPath().toUtf8()));
        start();
    }

    void writeConfig(const QByteArray &text)
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Creates and shows the window, waits for its start-up to finish and types the simulator's
    // address into the address field.
    void start()
    {
        window = std::make_unique<Tz>(configPath());
        window->show();
        QTRY_VERIFY(!window->windowTitle().isEmpty());
        typeAddress(QString::number(simulator.state().address));
    }

    void typeAddress(const QString &text)
    {
        auto *edit = find<QLineEdit>("EditAdr");
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Closes the window as the operator would; its configuration is saved.
    void close()
    {
        window->close();
        window.reset();
    }

    QString configPath() const { return folder.filePath(QStringLiteral("setup.cfg")); }
    QByteArray configText() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    template <typename T> T *find(const char *name) const
    {
        T *child = window->findChild<T *>(QLatin1String(name));
        if (!child)
            qWarning("no control named %s", name);
        return child;
    }
    void click(const char *name) { find<QAbstractButton>(name)->click(); }
    QString status() const { return find<QLabel>("StatusPanel")->text(); }

    QTemporaryDir folder;
    IndicatorSimulator simulator;
    QStringList boxes;
    ModalResponder responder{boxes, {}};
    std::unique_ptr<Tz> window;
};
