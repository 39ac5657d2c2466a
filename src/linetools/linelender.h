#pragma once

#include "linesession.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ExchangeEngine;
class SerialPort;
class StatusView;

// Lends the window's line to an operation with an exchange of its own (line scan, profiles,
// commissioning): the window's exchange would raise an error box for every device that keeps
// silent. Meanwhile the window's exchange is halted and its port closed; the port is reopened
// afterwards.
class LineLender
{
public:
    LineLender(ExchangeEngine &engine, SerialPort &port, StatusView &status);
    // Closes a window the line is lent to.
    ~LineLender();

    // Runs `use` on a session at the window's port, speed, protocol and address. Errors (an
    // address typed wrong, a port that will not open) go to the window's error box. `use` may
    // change the window's port speed and protocol while the port is closed. While the line is
    // lent to a window, that window is brought up instead.
    void lend(const std::function<void(LineSession &)> &use);
    // For work that only listens on the line and keeps it beyond one call: the window's exchange
    // is halted and its port closed until giveBack(). Returns the line's settings.
    LineSettings lendForListening();
    void giveBack();

    // Lends the line to a window that `create` makes for it, for as long as that window exists:
    // a dialog that works on the line while the operator may still use the rest of the program.
    // Returns the new window; nothing when the line could not be lent (the error box said why)
    // or is lent to a window already, which is brought up instead.
    QWidget *lendToWindow(const std::function<QWidget *(LineSession &)> &create);
    // The window the line is lent to, while it exists.
    QWidget *borrower() const { return m_borrower; }
    // Takes the line back at once: the window it is lent to is destroyed.
    void recall();

    StatusView &status() { return m_status; }

private:
    // The window's line, lent: its exchange halted and its port closed while the loan lasts.
    class Loan
    {
    public:
        // Raises PortError when the session's port does not open.
        Loan(ExchangeEngine &engine, SerialPort &port, StatusView &status);

        LineSession &session() { return m_session; }

    private:
        // Reopens the window's port once the session has let go of it, whatever became of it;
        // not after a session that could not open it, whose error has said why already.
        struct PortReturn
        {
            SerialPort &port;
            StatusView &status;
            bool due = false;
            ~PortReturn();
        };

        PortReturn m_return;
        LineSession m_session;
    };

    std::unique_ptr<Loan> borrow();
    // Brings up the window the line is lent to; false when there is none.
    bool showBorrower();

    ExchangeEngine &m_engine;
    SerialPort &m_port;
    StatusView &m_status;
    std::unique_ptr<Loan> m_loan; // of the borrowing window
    QPointer<QWidget> m_borrower;
};
