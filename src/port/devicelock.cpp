#include "devicelock.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/file.h>

bool DeviceLock::take(qintptr handle)
{
    // flock locks the device node itself, whatever name it was opened by. A file system without
    // such locks leaves the port usable as before.
    return ::flock(int(handle), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

#else

bool DeviceLock::take(qintptr)
{
    // A COM port opens once: the system refuses a second opening by any name.
    return true;
}

#endif
