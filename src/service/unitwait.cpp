#include "unitwait.h"

UnitWait::UnitWait(LineSession &session, const ScanPlan &plan, QObject *parent)
    : QObject(parent)
    , m_scanner(session)
    , m_plan(plan)
{
    m_next.setSingleShot(true);
    m_next.setInterval(kLookIntervalMs);
    connect(&m_next, &QTimer::timeout, this, &UnitWait::look);
    connect(&m_scanner, &LineScanner::found, this,
            [this](const FoundDevice &device) { m_found << device; });
    connect(&m_scanner, &LineScanner::finished, this, &UnitWait::looked);
}

void UnitWait::start(bool repeat)
{
    m_repeat = repeat;
    m_stopping = false;
    look();
}

void UnitWait::stop()
{
    m_stopping = true;
    if (m_next.isActive()) {
        m_next.stop();
        emit stopped();
        return;
    }
    m_scanner.stop();
}

void UnitWait::look()
{
    m_found.clear();
    m_scanner.start(m_plan);
}

void UnitWait::looked()
{
    if (m_stopping || !m_scanner.error().isEmpty()) {
        emit stopped();
        return;
    }
    // Two units at once cannot be told apart: the operator must take one off. A unit whose
    // factory number went unread (swapped between the discovery and the read, say) is looked
    // at again: only the number tells a unit already done.
    if (m_found.size() == 1 && m_found.first().serial) {
        const FoundDevice &unit = m_found.first();
        if (!m_done.contains(*unit.serial)) {
            emit arrived(unit);
            return;
        }
        emit alreadyDone(*unit.serial);
    }
    if (m_repeat)
        m_next.start();
    else
        emit nothingNew();
}
