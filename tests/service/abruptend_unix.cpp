/*
 * Zeroes the core-file size limit, then aborts: a crash without a core file.
 */
#include "abruptend.h"

#include <cstdlib>
#include <sys/resource.h>

void endAbruptly()
{
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    std::abort();
}
