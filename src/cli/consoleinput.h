#pragma once

#include <QObject>

#include <memory>

// Standard input as a prompt reads it: asked to, it tells once, on the thread that made it, that
// a line was entered (Enter) or that the input has ended.
class ConsoleInput : public QObject
{
    Q_OBJECT

public:
    explicit ConsoleInput(QObject *parent = nullptr);
    ~ConsoleInput() override;

    void awaitLine();
    void stopAwaiting();

signals:
    void lineEntered();
    void ended();

private:
    // What hears standard input, where the system lets a watch on it share the event loop.
    struct Source;
    std::unique_ptr<Source> m_source;
};
