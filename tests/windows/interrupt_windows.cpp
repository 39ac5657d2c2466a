#include "interrupt.h"

#include <QProcess>

#include <windows.h>

void makeInterruptible(QProcess &process)
{
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_NEW_PROCESS_GROUP;
    });
}

void interrupt(const QProcess &process)
{
    // A new group's id is its first process's.
    ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, DWORD(process.processId()));
}

bool interruptReachesAProcess()
{
    // Wine (which names its version in ntdll) has no console here to carry the event.
    return !::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
}
