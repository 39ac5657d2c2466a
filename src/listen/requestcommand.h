#pragma once

#include "commands.h"

#include <QByteArray>

#include <optional>

// The command of the device's command set that a request heard on the line carries, as this tool
// would have built it; none for a function, code or register the command set does not use.
std::optional<TListComand> requestCommand(const QByteArray &request, bool modbus);
