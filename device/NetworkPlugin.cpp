#include "NetworkPlugin.h"

#include "HostLookup.h"
#include "NetworkLock.h"
#include "NetworkTransport.h"

#include <QHostAddress>

std::unique_ptr<PortTransport> NetworkPlugin::transport(const PortName& name) const
{
    switch (name.kind()) {
    case PortName::Kind::RawTcp:
        return std::make_unique<NetworkTransport>(name, NetworkTransport::Protocol::Raw);
    case PortName::Kind::Rfc2217:
        return std::make_unique<NetworkTransport>(name, NetworkTransport::Protocol::Rfc2217);
    case PortName::Kind::Local:
    case PortName::Kind::Invalid:
        break;
    }
    return nullptr; // not a network port
}

QStringList NetworkPlugin::lockFileNames(const PortName& name, bool lookUp, int timeoutMs) const
{
    QHostAddress address;
    if (address.setAddress(name.host()))
        return {NetworkLock::lockFileName(address, name.tcpPort())};
    if (!lookUp)
        return {};
    QStringList locks;
    // No stop is passed, so only timeoutMs ends the wait; a failed lookup gives an empty list, not
    // an error.
    const HostLookup::Outcome found = HostLookup::lookUp(name.host(), timeoutMs, {});
    for (const QHostAddress& each : found.addresses)
        locks << NetworkLock::lockFileName(each, name.tcpPort());
    return locks;
}

// The one symbol the program looks up in this library.
extern "C" __attribute__((visibility("default"))) const NetworkServices* nuvNetworkServices()
{
    static const NetworkPlugin plugin;
    return &plugin;
}
