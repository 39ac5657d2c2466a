#pragma once

#include "lineaddress.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QSpinBox;

// The settings dialog's fields for a serial server: kind (RFC 2217 or raw TCP), host, TCP port,
// and the reply time-out a network line may need longer than a local one.
class NetworkPortFields : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkPortFields(QWidget *parent = nullptr);

    // Takes host, TCP port and kind from a network port's name; other names leave them.
    void showAddress(const QString &portName);
    // The port's name as the fields give it.
    QString portName() const;
    bool speedIsServers() const;

    void setReplyTimeout(int ms);
    int replyTimeout() const;

signals:
    // Kind, host or TCP port changed by the operator.
    void addressEdited();

private:
    LineAddress::Kind kind() const;

    QComboBox *m_kind;
    QLineEdit *m_host;
    QSpinBox *m_tcpPort;
    QSpinBox *m_timeout;
};
