/*
 * Builds the settings dialog's four network fields as a form of labelled rows and converts between
 * them and a port name. showAddress splits a name with lineAddress and fills kind, host and TCP
 * port. portName goes the other way through networkPortName. A change of kind or port, or a host
 * edit typed by the operator, raises addressEdited. The reply time-out is set and read on its own
 * and raises nothing.
 */
#include "networkportfields.h"

#include "appconfig.h"
#include "windowtexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

constexpr int kUsualServerPort = 4001;
constexpr int kRowSpacing = 2;

// A row's label as wide as its letters reach, which may be a little past the text's advance.
QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // right() is the last pixel column the glyphs ink, so right() + 1 is the width that contains
    // it; a glyph reaching past its advance is then not clipped.
    label->setMinimumWidth(label->fontMetrics().tightBoundingRect(text).right() + 1);
    return label;
}

} // namespace

NetworkPortFields::NetworkPortFields(QWidget *parent)
    : QWidget(parent)
    , m_kind(new QComboBox(this))
    , m_host(new QLineEdit(this))
    , m_tcpPort(new QSpinBox(this))
    , m_timeout(new QSpinBox(this))
{
    m_kind->setObjectName(QStringLiteral("NetworkKind"));
    // Each item carries its kind as an int, which kind() casts back and showAddress finds with
    // findData, so the order of the items is free.
    m_kind->addItem(WindowTexts::networkKindRfc2217(), int(LineAddress::Kind::Rfc2217));
    m_kind->addItem(WindowTexts::networkKindRaw(), int(LineAddress::Kind::RawTcp));
    m_host->setObjectName(QStringLiteral("NetworkHost"));
    m_tcpPort->setObjectName(QStringLiteral("NetworkTcpPort"));
    // Any value in this range fits the quint16 that portName casts it to.
    m_tcpPort->setRange(1, 65535);
    m_tcpPort->setValue(kUsualServerPort);
    m_timeout->setObjectName(QStringLiteral("ReplyTimeout"));
    m_timeout->setRange(1, kLongestReplyTimeoutMs);
    m_timeout->setToolTip(WindowTexts::replyTimeoutHint());

    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Close rows, so that the dialog grown by them still fits a low screen at a large font.
    layout->setVerticalSpacing(kRowSpacing);
    layout->addRow(rowLabel(WindowTexts::networkKind(), this), m_kind);
    layout->addRow(rowLabel(WindowTexts::networkHost(), this), m_host);
    layout->addRow(rowLabel(WindowTexts::networkTcpPort(), this), m_tcpPort);
    layout->addRow(rowLabel(WindowTexts::replyTimeout(), this), m_timeout);

    // currentIndexChanged and valueChanged also fire on changes made in code, hence the blockers
    // in showAddress; textEdited fires only for typing, so setText there needs none.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &NetworkPortFields::addressEdited);
    connect(m_host, &QLineEdit::textEdited, this, &NetworkPortFields::addressEdited);
    connect(m_tcpPort, &QSpinBox::valueChanged, this, &NetworkPortFields::addressEdited);
}

void NetworkPortFields::showAddress(const QString &portName)
{
    const LineAddress address = lineAddress(portName);
    // A name of any other kind leaves all three fields as they were, so the last network address
    // stays shown.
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
    // Blanks around the host are dropped before the name is built.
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
