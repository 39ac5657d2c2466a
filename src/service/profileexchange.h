#pragma once

#include "deviceprofile.h"
#include "requestsequence.h"

#include <QObject>

class LineSession;

// Reads a device into a profile, compares it with one, or writes one to it with a read-back of
// every setting, over a session's exchange. One operation at a time; `finished` ends each.
class ProfileExchange : public QObject
{
    Q_OBJECT

public:
    explicit ProfileExchange(LineSession &session, QObject *parent = nullptr);

    // Everything the device lets read.
    void readAll();
    // Reads what `wanted` holds, writes nothing.
    void compare(const DeviceProfile &wanted);
    // Writes every setting `wanted` holds, each followed by its read-back.
    void write(const DeviceProfile &wanted);
    // Sends nothing more; `finished` follows once the request on the line has ended.
    void stop() { m_sequence.stop(); }

    const DeviceProfile &device() const { return m_device; }
    // After compare or write: every setting of the profile against the device.
    QList<ProfileRow> rows() const;
    // After write: the keys of the settings whose write the device did not acknowledge (it was
    // never sent, or went unanswered), in write order.
    const QStringList &unwritten() const { return m_unwritten; }
    // After write: the keys of the settings whose write went out but is not known to have taken
    // effect: the reply was not the device's answer, or the read-back never came (interrupted,
    // the line lost). The device may hold the new value or the old.
    const QStringList &unconfirmed() const { return m_unconfirmed; }
    // After readAll: the keys of the settings it meant to read and did not (refused, or not asked
    // once the device fell silent), in read order.
    const QStringList &unread() const { return m_unread; }
    // False when the device fell silent (or the port failed) and the operation stopped.
    bool answered() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const Refusals &refusals() const { return m_refusals; }

signals:
    void finished();

private:
    struct Access;
    static const QList<Access> &accesses();

    void begin(const DeviceProfile &wanted, bool writing);
    void addRead(const Access &access);
    void addWrite(const Access &access);
    // Whether the request reached the device, whatever came back.
    static bool wentOut(const StepResult &result);
    // False when the operation cannot go on.
    bool take(const QString &key, const StepResult &result);

    LineSession &m_session;
    RequestSequence m_sequence;
    DeviceProfile m_wanted;
    DeviceProfile m_device;
    Refusals m_refusals;
    QString m_error;
    QStringList m_unwritten;
    QStringList m_unread;
    QStringList m_unconfirmed;
    bool m_written = false;
};
