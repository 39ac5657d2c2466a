#pragma once

#include "deviceprofile.h"

#include <QString>

#include <optional>

// Profile files on disk. Every error text begins with the file's name as given.

// A profile is read only from a regular file of at most kMaxProfileBytes: a device or a pipe
// given by mistake must neither block nor fill the memory.
inline constexpr qint64 kMaxProfileBytes = 1024 * 1024;
ProfileParse readProfileFile(const QString &path);

// Written whole or not at all: the old file stays until the new one is complete. Returns the
// error when the file could not be written.
std::optional<QString> writeProfileFile(const QString &path, const DeviceProfile &profile);
