/*
 * On Unix, a QSocketNotifier on standard input's descriptor reports on the event loop that input
 * can be read, and awaitLine and stopAwaiting only switch it on and off.
 */
#include "consoleinput.h"

#include <QSocketNotifier>

#include <unistd.h>

struct ConsoleInput::Source
{
    QSocketNotifier notifier{STDIN_FILENO, QSocketNotifier::Read};
};

ConsoleInput::ConsoleInput(QObject *parent)
    : QObject(parent)
    , m_source(std::make_unique<Source>())
{
    // Off until awaitLine: a watch that is on reads and swallows input that no prompt asked for.
    m_source->notifier.setEnabled(false);
    connect(&m_source->notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A chunk without a newline is part of a line still being typed, so the watch stays on; a
        // count of zero or less (end of input or a failed read) gives ended().
        if (count > 0 && !QByteArray(buffer, int(count)).contains('\n'))
            return;
        stopAwaiting();
        if (count <= 0)
            emit ended();
        else
            emit lineEntered();
    });
}

ConsoleInput::~ConsoleInput() = default;

void ConsoleInput::awaitLine()
{
    m_source->notifier.setEnabled(true);
}

void ConsoleInput::stopAwaiting()
{
    m_source->notifier.setEnabled(false);
}
