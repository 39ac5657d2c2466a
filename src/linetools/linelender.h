#pragma once

#include "linesession.h"

#include <functional>

class ExchangeEngine;
class LineSession;
class SerialPort;
class StatusView;

// Lends the window's line to an operation with an exchange of its own (line scan, profiles): the
// window's exchange would raise an error box for every device that keeps silent. Meanwhile the
// window's exchange is halted and its port closed; the port is reopened afterwards.
class LineLender
{
public:
    LineLender(ExchangeEngine &engine, SerialPort &port, StatusView &status);

    // Runs `use` on a session at the window's port, speed, protocol and address. Errors (an
    // address typed wrong, a port that will not open) go to the window's error box. `use` may
    // change the window's port speed and protocol while the port is closed.
    void lend(const std::function<void(LineSession &)> &use);
    // The same for work that only listens on the line and keeps it beyond one call: the window's
    // exchange is halted and its port closed until giveBack(). Returns the line's settings.
    LineSettings borrow();
    void giveBack();

    StatusView &status() { return m_status; }

private:
    void reopenPort();
    LineSettings settings() const;

    ExchangeEngine &m_engine;
    SerialPort &m_port;
    StatusView &m_status;
};
