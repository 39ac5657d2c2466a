#pragma once

// What every fuzz target shares: a broken invariant ends the run as a crash, naming what broke,
// and the Qt code under test finds its application object.

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

inline void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Called from LLVMFuzzerInitialize, once, before the first input.
inline void startQtApplication(const char *programName)
{
    static int argc = 1;
    static QByteArray name(programName);
    static char *argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
}
