/*
 * Closing waits while line work runs: done() either closes at once or stores the result and asks
 * the work to stop, and setWorking(false) later closes with that stored result. The other two
 * helpers make the dialog's buttons and read-only result tables.
 */
#include "lineworkdialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <utility>

void LineWorkDialog::done(int result)
{
    if (!m_working) {
        QDialog::done(result);
        return;
    }
    // A second close asked for while working replaces the first, so the latest result is the one
    // applied once the work stops.
    m_closeWith = result;
    stopWork();
}

void LineWorkDialog::setWorking(bool working)
{
    m_working = working;
    // exchange empties the stored result as it is used, so a later setWorking(false) cannot close
    // the dialog a second time.
    if (!working && m_closeWith)
        QDialog::done(*std::exchange(m_closeWith, std::nullopt));
}

QPushButton *LineWorkDialog::addButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QTableWidget *LineWorkDialog::addTable(const char *name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, int(headers.size()), this);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}
