#pragma once

#include <QString>

// Whether this system can run the vendor's installer: only Windows can. Elsewhere "Скачать" opens
// the vendor's page instead, and nothing is downloaded.
bool installerRunsHere();

// Starts the downloaded, verified installer for the update and returns at once; its outcome is not
// examined.
void startInstallerFile(const QString &path);
