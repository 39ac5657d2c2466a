#pragma once

#include "applicationsetup.h"
#include "linetooltexts.h"
#include "mainwindow.h"
#include "modalresponder.h"
#include "simulator.h"
#include "windowtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The whole main window against the simulator, with a setup.cfg of its own in a throwaway folder.
// Error boxes are answered (closed) at once and their texts kept in `boxes`; other modal windows
// are logged there by class name. A test that wants to answer them otherwise puts its answers in
// `answers`: each modal window that comes up takes the first one left.
class WindowFixture
{
public:
    // `config` is the file's text; %PORT% stands for the simulator's port. Without a text the
    // window gets the simulator's port, the given protocol, and no update check. Without
    // `startNow` the test calls create() or start() itself.
    explicit WindowFixture(uint8_t protocol = 0, QByteArray config = {}, bool startNow = true)
    {
        QVERIFY2(simulator.start(folder.filePath(QStringLiteral("ttyLine"))),
                 qPrintable(simulator.errorString()));
        simulator.setProtocol(protocol);
        if (config.isEmpty())
            config = "[Port]\nPort=%PORT%\nprot=" + QByteArray::number(protocol) +
                     "\n[Update]\nUpdate=0\n";
        writeConfig(config.replace("%PORT%", simulator.portPath().toUtf8()));
        if (startNow)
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
        create();
        window->show();
        QTRY_VERIFY(!window->windowTitle().isEmpty());
        typeAddress(QString::number(simulator.state().address));
    }

    // Creates the window (its configuration is read) without showing it: no start-up yet.
    void create()
    {
        window = std::make_unique<Tz>(configPath());
        setUpApplication(*qApp, *window);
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
    // What the status line says at start when the configured port is not on the system.
    static QString missingPortStatus(const QString &port)
    {
        return WindowTexts::portMissing().arg(port, QStringLiteral("Настройка"),
                                              LineToolTexts::scanButton());
    }

    // An answer that runs once the responder's turn is over, for a click that opens another modal
    // window (a timer's event does not come again while it is being handled).
    static ModalResponder::Answer later(ModalResponder::Answer answer)
    {
        return [answer](QWidget *window) {
            QTimer::singleShot(0, window, [answer, window] { answer(window); });
        };
    }

    QTemporaryDir folder;
    IndicatorSimulator simulator;
    QStringList boxes;
    QList<ModalResponder::Answer> answers;
    ModalResponder responder{boxes, forwardToAnswers()};
    std::unique_ptr<Tz> window;

private:
    // The responder's own answers pass each window on to `answers`, or close it when none is left.
    QList<ModalResponder::Answer> forwardToAnswers()
    {
        const ModalResponder::Answer forward = [this](QWidget *window) {
            if (!answers.isEmpty())
                answers.takeFirst()(window);
            else if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        };
        constexpr int kEnoughForAnyTest = 10000;
        return QList<ModalResponder::Answer>(kEnoughForAnyTest, forward);
    }
};
