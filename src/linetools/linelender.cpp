#include "linelender.h"

#include "exchangeengine.h"
#include "serialport.h"

namespace {

LineSettings windowLine(ExchangeEngine &engine, const SerialPort &port)
{
    const ExchangeData &data = engine.data();
    return {port.port(), port.baudRate(), data.ProtocolMode, data.CurrentQuery.Adr,
            engine.replyTimeout()};
}

// Opens the window's port again after a loan, whatever became of it meanwhile.
void reopen(SerialPort &port, StatusView &status)
{
    try {
        port.Open();
    } catch (const PortError &error) {
        status.ShowError(error.text());
    }
}

} // namespace

LineLender::Loan::Loan(ExchangeEngine &engine, SerialPort &port, StatusView &status)
    : m_return{port, status}
    , m_session(windowLine(engine, port))
{
    engine.HaltExchange();
    port.Close();
    // The line monitor watches the window's trace; the lent line's work belongs there too.
    engine.trace().follow(m_session.engine().trace());
    m_session.open();
    m_return.due = true;
}

LineLender::Loan::PortReturn::~PortReturn()
{
    if (due)
        reopen(port, status);
}

LineLender::LineLender(ExchangeEngine &engine, SerialPort &port, StatusView &status)
    : m_engine(engine)
    , m_port(port)
    , m_status(status)
{}

LineLender::~LineLender()
{
    recall();
}

std::unique_ptr<LineLender::Loan> LineLender::borrow()
{
    std::unique_ptr<Loan> loan;
    // As an operator's request: the address typed but not confirmed counts.
    m_engine.operatorRequest([&] { loan = std::make_unique<Loan>(m_engine, m_port, m_status); });
    return loan;
}

void LineLender::lend(const std::function<void(LineSession &)> &use)
{
    if (showBorrower())
        return;
    m_engine.operatorRequest([&] {
        Loan loan(m_engine, m_port, m_status);
        use(loan.session());
    });
}

QWidget *LineLender::lendToWindow(const std::function<QWidget *(LineSession &)> &create)
{
    if (showBorrower())
        return nullptr;
    m_loan = borrow();
    if (!m_loan)
        return nullptr;
    m_borrower = create(m_loan->session());
    // The window goes before the session it works on.
    QObject::connect(m_borrower, &QObject::destroyed, [this] { m_loan.reset(); });
    return m_borrower;
}

LineSettings LineLender::lendForListening()
{
    const LineSettings line = windowLine(m_engine, m_port);
    m_engine.HaltExchange();
    m_port.Close();
    return line;
}

void LineLender::giveBack()
{
    reopen(m_port, m_status);
}

bool LineLender::showBorrower()
{
    if (!m_borrower)
        return false;
    m_borrower->raise();
    m_borrower->activateWindow();
    return true;
}

void LineLender::recall()
{
    delete m_borrower;
    m_loan.reset();
}
