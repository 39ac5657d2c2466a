#pragma once

#include "exchangeview.h"

#include <utility>

// Passes what the exchange shows on to the front end's status view, and keeps the error shown
// while a transaction is handled for the transaction's result.
class TransactionStatus : public StatusView
{
public:
    explicit TransactionStatus(StatusView &shown)
        : m_shown(shown)
    {}

    void ShowStatus(const QString &text) override { m_shown.ShowStatus(text); }
    void ShowError(const QString &text) override
    {
        // Kept before the box opens: a modal box returns only when the operator closes it.
        m_error = text;
        m_shown.ShowError(text);
    }
    void showPortLost(const QString &text) override { m_shown.showPortLost(text); }

    // The error shown since the last call, or nothing.
    QString takeError() { return std::exchange(m_error, QString()); }

private:
    StatusView &m_shown;
    QString m_error;
};
