#include "PortName.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("PortName", text);
}

// A host name as the resolver takes it: labels of letters, digits, hyphens and underscores
// (names in /etc/hosts and many local networks have them), joined by dots, a final dot
// allowed; at most 63 characters a label and 253 in all. Blanks, control characters and
// other punctuation are never part of a name.
bool isHostName(const QString& host)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?=.{1,253}\.?$)[A-Za-z0-9_-]{1,63}(\.[A-Za-z0-9_-]{1,63})*\.?$)"));
    return pattern.match(host).hasMatch();
}

// Four decimal numbers from 0 to 255 without leading zeros: the one way an IPv4 address is
// written here.
bool isIpv4(const QString& host)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(0|[1-9]\d{0,2})(\.(0|[1-9]\d{0,2})){3}$)"));
    if (!pattern.match(host).hasMatch())
        return false;
    const QStringList parts = host.split(u'.');
    return std::all_of(parts.begin(), parts.end(),
                       [](const QString& part) { return part.toInt() <= 255; });
}

// What the resolver would read as a number (inet_aton's forms: 127.1, 0x7f.1, 2130706433,
// 010.0.0.1 in octal) or what can only be meant as one (digits and dots): never a host name.
// Only the plain dotted form is taken, so one address is never written two ways.
bool looksLikeIpv4(const QString& host)
{
    static const QRegularExpression digits(QStringLiteral(R"(^[0-9.]+$)"));
    if (digits.match(host).hasMatch())
        return true;
    in_addr address{};
    return ::inet_aton(host.toLatin1().constData(), &address) != 0;
}

// An IPv6 address, with a zone after '%' allowed ("fe80::1%eth0"), as the resolver takes it.
bool isIpv6(const QString& host)
{
    const qsizetype percent = host.indexOf(u'%');
    if (percent >= 0 && host.indexOf(u'%', percent + 1) >= 0)
        return false;
    in6_addr address{};
    return host.contains(u':') &&
           ::inet_pton(AF_INET6, host.left(percent).toLatin1().constData(), &address) == 1;
}
} // namespace

PortName::PortName(const QString& name) : m_name(name)
{
    // " ttyUSB0" or "socket://host:1 " is a slip of the keyboard or a script's quoting, never
    // a port: a file name with blanks around it would be looked for in /dev.
    if (!name.isEmpty() && (name.front().isSpace() || name.back().isSpace())) {
        fail(tr("the port name '%1' has blanks at its start or end: give the name without them")
                 .arg(name));
        return;
    }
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

QList<PortName::Kind> PortName::kinds()
{
    QList<Kind> all;
    for (int kind = 0; kind <= int(Kind::Last); ++kind)
        all.append(Kind(kind));
    return all;
}

bool PortName::isNetwork(Kind kind)
{
    switch (kind) {
    case Kind::RawTcp:
    case Kind::Rfc2217:
        return true;
    case Kind::Local:
    case Kind::Invalid:
        return false;
    }
    return false;
}

QString PortName::scheme(Kind kind)
{
    switch (kind) {
    case Kind::RawTcp:
        return QStringLiteral("socket");
    case Kind::Rfc2217:
        return QStringLiteral("rfc2217");
    case Kind::Local:
    case Kind::Invalid:
        break;
    }
    return {};
}

void PortName::parseNetwork(const QString& scheme, const QString& rest)
{
    const QList<Kind> all = kinds();
    const auto named = std::find_if(all.begin(), all.end(), [&scheme](Kind kind) {
        return isNetwork(kind) && PortName::scheme(kind) == scheme;
    });
    if (named == all.end())
        return fail(tr("unknown kind of port '%1://': use socket://HOST:PORT (raw TCP) or "
                       "rfc2217://HOST:PORT (Telnet with RFC 2217)")
                        .arg(scheme));
    m_kind = *named;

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
    } else if (looksLikeIpv4(host) && !isIpv4(host)) {
        return fail(tr("'%1' is not an IPv4 address in '%2': write it as four numbers from 0 to "
                       "255, such as 192.168.1.20")
                        .arg(host, m_name));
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
    return scheme(kind) + QStringLiteral("://") + hostAndPort(host, tcpPort);
}
