#include "installerstart.h"

#include <QDir>

#include <string>

#include <windows.h>

#include <shellapi.h>

bool installerRunsHere()
{
    return true;
}

void startInstallerFile(const QString &path)
{
    // Through the shell's "open", not CreateProcess: the installer's manifest asks for the
    // administrator's rights, which only the shell obtains. /S installs over this version without
    // a question; the program ends right after, so that its files can be replaced.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    ShellExecuteW(nullptr, L"open", file.c_str(), L"/S", nullptr, SW_SHOWNORMAL);
}
