#include "PortName.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("PortName", text);
}

// A host name as DNS takes it: labels of letters, digits and hyphens, not starting or
// ending with a hyphen, joined by dots (a final dot allowed).
bool isHostName(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?=.{1,253}\.?$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\.?$)"));
    return pattern.match(host).hasMatch();
}

bool isIpv4(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
    if (!pattern.match(host).hasMatch())
        return false;
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// Digits and dots only: meant as an IPv4 address, never a host name.
bool looksLikeIpv4(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[0-9.]+$)"));
    return pattern.match(host).hasMatch();
}

bool isIpv6(const QString& host)
{
    QHostAddress address;
    return host.contains(u':') && address.setAddress(host) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}
} // namespace

PortName::PortName(const QString& name) : m_name(name)
{
    static const QRegularExpression scheme(QStringLiteral(R"(^([A-Za-z][A-Za-z0-9+.-]*)://)"));
    const QRegularExpressionMatch match = scheme.match(name);
    if (match.hasMatch())
        parseNetwork(match.captured(1), name.mid(match.capturedLength()));
}

void PortName::fail(const QString& problem)
{
    m_kind = Kind::Invalid;
    m_host.clear();
    m_tcpPort = 0;
    m_problem = problem;
}

void PortName::parseNetwork(const QString& scheme, const QString& rest)
{
    if (scheme == RawScheme)
        m_kind = Kind::RawTcp;
    else if (scheme == Rfc2217Scheme)
        m_kind = Kind::Rfc2217;
    else
        return fail(tr("unknown kind of port '%1://': use socket://HOST:PORT (raw TCP) or "
                       "rfc2217://HOST:PORT (Telnet with RFC 2217)")
                        .arg(scheme));

    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon < 0)
        return fail(tr("'%1' has no port number: use %2://HOST:PORT").arg(m_name, scheme));
    QString host = rest.left(colon);
    const QString number = rest.mid(colon + 1);

    static const QRegularExpression digits(QStringLiteral(R"(^\d{1,5}$)"));
    const uint value = digits.match(number).hasMatch() ? number.toUInt() : 0;
    if (value < 1 || value > 65535)
        return fail(tr("'%1' is not a port number from 1 to 65535 in '%2'").arg(number, m_name));

    if (host.startsWith(u'[')) {
        if (!host.endsWith(u']') || !isIpv6(host.mid(1, host.size() - 2)))
            return fail(tr("'%1' is not an IPv6 address in brackets in '%2'").arg(host, m_name));
        host = host.mid(1, host.size() - 2);
    } else if (host.contains(u':')) {
        return fail(tr("an IPv6 address goes in brackets: %1://[%2]:%3").arg(scheme, host, number));
    } else if (validHost(host).isEmpty()) {
        return fail(tr("'%1' is not a host name or an IPv4 address in '%2'").arg(host, m_name));
    }
    m_host = host;
    m_tcpPort = quint16(value);
}

QString PortName::validHost(const QString& host)
{
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        const QString inner = host.mid(1, host.size() - 2);
        return isIpv6(inner) ? inner : QString();
    }
    if (isIpv6(host) || isIpv4(host) || (!looksLikeIpv4(host) && isHostName(host)))
        return host;
    return {};
}

namespace {
QString hostAndPort(const QString& host, quint16 tcpPort)
{
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("%1:%2").arg(shown).arg(tcpPort);
}
} // namespace

QString PortName::address() const
{
    return isNetwork() ? hostAndPort(m_host, m_tcpPort) : QString();
}

QString PortName::network(Kind kind, const QString& host, quint16 tcpPort)
{
    const QString scheme = kind == Kind::Rfc2217 ? Rfc2217Scheme : RawScheme;
    return scheme + QStringLiteral("://") + hostAndPort(host, tcpPort);
}
