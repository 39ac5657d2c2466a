// Kept apart: the kernel's termios2, which holds the speed as a number, clashes with <termios.h>.

#include "pseudoterminal.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

int PseudoTerminal::slaveSpeed() const
{
    // On the master side the terminal settings read are the slave's.
    termios2 settings{};
    if (m_master < 0 || ::ioctl(m_master, TCGETS2, &settings) != 0)
        return -1;
    return int(settings.c_ospeed);
}
