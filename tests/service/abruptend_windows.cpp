#include "abruptend.h"

#include <windows.h>

void endAbruptly()
{
    // The status a failed run-time check ends a process with: its parent sees a crash.
    ::TerminateProcess(::GetCurrentProcess(), 0xC0000409);
    for (;;)
        ::Sleep(INFINITE);
}
