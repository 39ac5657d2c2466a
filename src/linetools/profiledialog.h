#pragma once

#include "lineworkdialog.h"
#include "profileexchange.h"

#include <functional>

class LineLender;
class LineSession;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// A device profile against the device on a lent line: reads the device into a profile file, or
// shows how the device differs from a profile and writes the profile with a read-back of every
// setting. The identity and the address are written only when the operator ticks them.
class ProfileDialog : public LineWorkDialog
{
    Q_OBJECT

public:
    explicit ProfileDialog(LineSession &session, QWidget *parent = nullptr);

    // The operator's whole errand: the file first, then the device on the lent line.
    static void saveDevice(LineLender &lender, QWidget *parent);
    static void loadIntoDevice(LineLender &lender, QWidget *parent);

    // Reads the whole device and saves it to `file`.
    void save(const QString &file);
    // Compares the device with `profile`; writing is then up to the operator.
    void load(const DeviceProfile &profile);

signals:
    // An operation ended; the table shows its result.
    void operationFinished();

private:
    void compare();
    void write();
    void endSave(const QString &file);
    void endCompareOrWrite(bool written);
    void showRows(const QList<ProfileRow> &rows, bool againstProfile);
    void begin(const QString &state);
    void end(const QString &state);
    DeviceProfile wanted() const;

    ProfileExchange m_exchange;
    std::function<void()> m_onFinished; // what ends the operation under way
    DeviceProfile m_profile;
    QTableWidget *m_table;
    QLabel *m_state;
    QCheckBox *m_identity;
    QCheckBox *m_address;
    QPushButton *m_write;
};
