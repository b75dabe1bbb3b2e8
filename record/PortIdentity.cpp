#include "PortIdentity.h"

#include "DeviceLock.h"
#include "PortName.h"
#include "StationBook.h"

#include <QSysInfo>
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

QString thisHost()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

// Whether the address is one of this PC's.
bool isThisMachine(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        if ((ntohl(v4->sin_addr.s_addr) >> 24) == 127)
            return true;
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
            return true;
    }
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* i = interfaces; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != address->sa_family)
            continue;
        if (address->sa_family == AF_INET)
            found = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr ==
                    reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
        else
            found = std::memcmp(&reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr,
                                &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr,
                                sizeof(in6_addr)) == 0;
    }
    ::freeifaddrs(interfaces);
    return found;
}

QString networkIdentity(const PortName& name)
{
    const QByteArray host = name.host().toUtf8();
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    QString address = name.host().toLower();
    bool local = address == u"localhost";
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) == 0 && found) {
        // The first the system gives, as the connection tries it first.
        sockaddr_storage first = {};
        std::memcpy(&first, found->ai_addr, found->ai_addrlen);
        ::freeaddrinfo(found);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&first);
        if (first.ss_family == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            sockaddr_in v4 = {};
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, &v6->sin6_addr.s6_addr[12], 4);
            std::memset(&first, 0, sizeof first);
            std::memcpy(&first, &v4, sizeof v4);
        }
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw =
            first.ss_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&first)->sin_addr)
                : static_cast<const void*>(&v6->sin6_addr);
        if (::inet_ntop(first.ss_family, raw, text, sizeof text)) {
            address = QString::fromLatin1(text);
            if (first.ss_family == AF_INET6)
                address = u'[' + address + u']';
        }
        local = isThisMachine(reinterpret_cast<const sockaddr*>(&first));
    }
    return QStringLiteral("tcp://%1:%2").arg(local ? thisHost() : address).arg(name.tcpPort());
}

} // namespace

QString PortIdentity::of(const QString& port)
{
    const PortName name(port);
    if (port.isEmpty() || !name.isValid())
        return {};
    if (name.isNetwork())
        return networkIdentity(name);
    return QStringLiteral("serial://%1%2").arg(thisHost(), DeviceLock::deviceOf(port));
}

QString PortIdentity::stationOf(const StationBook& book, const QString& identity)
{
    if (identity.isEmpty())
        return {};
    for (const Station& station : book.stations())
        if (of(station.port) == identity)
            return station.name;
    return {};
}

Logbook::Identities PortIdentity::fromBook()
{
    return [](const QString& name) -> QString {
        StationBook book;
        book.load();
        const StationBook::Resolution found = book.resolve(name);
        if (found.kind == StationBook::Resolution::Kind::Unknown)
            return {};
        return of(found.port);
    };
}
