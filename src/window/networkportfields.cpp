#include "networkportfields.h"

#include "appconfig.h"
#include "windowtexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace {

constexpr int kUsualServerPort = 4001;

} // namespace

NetworkPortFields::NetworkPortFields(QWidget *parent)
    : QWidget(parent)
    , m_kind(new QComboBox(this))
    , m_host(new QLineEdit(this))
    , m_tcpPort(new QSpinBox(this))
    , m_timeout(new QSpinBox(this))
{
    m_kind->setObjectName(QStringLiteral("NetworkKind"));
    m_kind->addItem(WindowTexts::networkKindRfc2217(), int(LineAddress::Kind::Rfc2217));
    m_kind->addItem(WindowTexts::networkKindRaw(), int(LineAddress::Kind::RawTcp));
    m_host->setObjectName(QStringLiteral("NetworkHost"));
    m_tcpPort->setObjectName(QStringLiteral("NetworkTcpPort"));
    m_tcpPort->setRange(1, 65535);
    m_tcpPort->setValue(kUsualServerPort);
    m_timeout->setObjectName(QStringLiteral("ReplyTimeout"));
    m_timeout->setRange(1, kLongestReplyTimeoutMs);
    m_timeout->setToolTip(WindowTexts::replyTimeoutHint());

    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addRow(WindowTexts::networkKind(), m_kind);
    layout->addRow(WindowTexts::networkHost(), m_host);
    layout->addRow(WindowTexts::networkTcpPort(), m_tcpPort);
    layout->addRow(WindowTexts::replyTimeout(), m_timeout);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &NetworkPortFields::addressEdited);
    connect(m_host, &QLineEdit::textEdited, this, &NetworkPortFields::addressEdited);
    connect(m_tcpPort, &QSpinBox::valueChanged, this, &NetworkPortFields::addressEdited);
}

void NetworkPortFields::showAddress(const QString &portName)
{
    const LineAddress address = lineAddress(portName);
    if (address.kind != LineAddress::Kind::Rfc2217 && address.kind != LineAddress::Kind::RawTcp)
        return;
    const QSignalBlocker kindQuiet(m_kind);
    const QSignalBlocker portQuiet(m_tcpPort);
    m_kind->setCurrentIndex(m_kind->findData(int(address.kind)));
    m_host->setText(address.host);
    m_tcpPort->setValue(address.tcpPort);
}

QString NetworkPortFields::portName() const
{
    return networkPortName(kind(), m_host->text().trimmed(), quint16(m_tcpPort->value()));
}

bool NetworkPortFields::speedIsServers() const
{
    return kind() == LineAddress::Kind::RawTcp;
}

void NetworkPortFields::setReplyTimeout(int ms)
{
    m_timeout->setValue(ms);
}

int NetworkPortFields::replyTimeout() const
{
    return m_timeout->value();
}

LineAddress::Kind NetworkPortFields::kind() const
{
    return LineAddress::Kind(m_kind->currentData().toInt());
}
