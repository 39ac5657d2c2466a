#include "lineaddress.h"

#include <QUrl>

namespace {

struct Scheme
{
    const char *name;
    LineAddress::Kind kind;
};

constexpr Scheme kSchemes[] = {
    {"rfc2217", LineAddress::Kind::Rfc2217},
    {"tcp", LineAddress::Kind::RawTcp},
    {"socket", LineAddress::Kind::RawTcp},
};

} // namespace

LineAddress lineAddress(const QString &portName)
{
    const qsizetype separator = portName.indexOf(u"://");
    if (separator <= 0)
        return {};
    const QString scheme = portName.left(separator).toLower();
    for (const Scheme &known : kSchemes) {
        if (scheme != QLatin1String(known.name))
            continue;
        const QUrl url(portName, QUrl::StrictMode);
        const int tcpPort = url.port();
        const bool onlyHostAndPort = url.isValid() && url.path().isEmpty() &&
                                     url.userInfo().isEmpty() && !url.hasQuery() &&
                                     !url.hasFragment();
        if (!onlyHostAndPort || url.host().isEmpty() || tcpPort <= 0)
            return {LineAddress::Kind::Invalid, {}, 0};
        return {known.kind, url.host(), quint16(tcpPort)};
    }
    // A Windows device path or any other name with "://" in it stays a serial port's name.
    return {};
}

QString networkPortName(LineAddress::Kind kind, const QString &host, quint16 tcpPort)
{
    const QString scheme =
        kind == LineAddress::Kind::Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp");
    // An IPv6 address takes brackets, so that its colons are not read as the port's.
    const QString shownHost = host.contains(QLatin1Char(':')) ? u'[' + host + u']' : host;
    return scheme + QStringLiteral("://") + shownHost + u':' + QString::number(tcpPort);
}
