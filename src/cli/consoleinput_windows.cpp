#include "consoleinput.h"

#include <QMutex>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <windows.h>

// Windows tells of standard input only by a read that blocks: a thread of its own reads it for
// the life of the process and counts the lines; an input hears of them while it awaits one.
struct ConsoleInput::Source
{};

namespace {

QMutex g_lock;
ConsoleInput *g_awaiting = nullptr;
int g_linesEntered = 0;
bool g_inputEnded = false;

// With g_lock held.
void tellIfAwaited()
{
    if (!g_awaiting || (g_linesEntered == 0 && !g_inputEnded))
        return;
    ConsoleInput *input = std::exchange(g_awaiting, nullptr);
    const bool line = g_linesEntered > 0;
    if (line)
        --g_linesEntered;
    QMetaObject::invokeMethod(
        input,
        [input, line] {
            if (line)
                emit input->lineEntered();
            else
                emit input->ended();
        },
        Qt::QueuedConnection);
}

void readStandardInput()
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD count = 0;
    bool reading = true;
    while (reading) {
        reading = ::ReadFile(input, buffer, sizeof buffer, &count, nullptr) && count > 0;
        const QMutexLocker locker(&g_lock);
        if (reading)
            g_linesEntered += int(std::count(buffer, buffer + count, '\n'));
        else
            g_inputEnded = true;
        tellIfAwaited();
    }
}

} // namespace

ConsoleInput::ConsoleInput(QObject *parent)
    : QObject(parent)
{}

ConsoleInput::~ConsoleInput()
{
    stopAwaiting();
}

void ConsoleInput::awaitLine()
{
    // The reader starts with the first prompt: a command that never asks leaves the input be.
    static std::once_flag started;
    std::call_once(started, [] { std::thread(readStandardInput).detach(); });
    const QMutexLocker locker(&g_lock);
    g_awaiting = this;
    tellIfAwaited();
}

void ConsoleInput::stopAwaiting()
{
    const QMutexLocker locker(&g_lock);
    if (g_awaiting == this)
        g_awaiting = nullptr;
}
